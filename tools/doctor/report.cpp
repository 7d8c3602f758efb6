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

#include "db/as400/link.h"
#include "db/database_name.h"
#include "db/odbc/odbc.h"
#include "db/odbc/statement_cache.h"
#include "db/oracle/oci/logon.h"
#include "db/oracle/oci/oci7.h"
#include "module/password.h"
#include "db/routing.h"
#include "db/sqlserver/sqlserver.h"
#include "module/config_files.h"
#include "module/directives.h"
#include "module/process.h"
#include "module/secrets.h"
#include "module/startup.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"
#include "query/rewrite.h"
#include "session/scramble.h"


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
