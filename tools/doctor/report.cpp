// What every check shares: the report, and how values are shown in it.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doctor/doctor.h"

namespace doctor {

// The secret values of a connection string, as the module masks them, for the report's
// secret list. Returns whether it found one.
bool keep_connection_secrets(Report& r, std::string_view dsn) {
  const std::vector<std::string> secrets = ketu::connection_string_secrets(dsn);
  for (const std::string& secret : secrets) r.keep_secret(secret);
  return !secrets.empty();
}

std::string shown_text(std::string_view text) {
  std::string out = "'";
  for (unsigned char c : text) {
    if (c == '\t')
      out += "<TAB>";
    else if (c < 0x20 || c == 0x7f)
      out += strprintf("<%02X>", c);
    else
      out += static_cast<char>(c);
  }
  return out + "'";
}

std::string mode_text(mode_t mode) {
  return strprintf("%04o", static_cast<unsigned>(mode & 07777));
}

}  // namespace doctor
