#include "util/script_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "module/process.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {

unsigned char loader_mask() {
  return byte_setting("KETU_LOADER_MASK", DEFAULT_LOADER_MASK);
}

unsigned char scramble_script_byte(unsigned char plain, unsigned char key, unsigned char mask) {
  return static_cast<unsigned char>((plain ^ mask) + key);
}

unsigned char unscramble_script_byte(unsigned char byte, unsigned char key, unsigned char mask) {
  return static_cast<unsigned char>(static_cast<unsigned char>(byte - key) ^ mask);
}

namespace {

// A new file for writing; an existing regular file of that name is replaced, but a
// link planted under tmp is never followed.
FILE* create_temporary(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "w");
  if (!file) ::close(fd);
  return file;
}

}  // namespace

std::string daxdb_load(Process& p, std::string_view path_arg) {
  const int call = p.load_counter.fetch_add(1) + 1;
  const std::string path(path_arg);
  // The shared counter makes each call's name its own, whatever the thread.
  std::string name = "fiche" + strprintf("%3d.%d", local_now().millisecond, call) + ".tmp";
  for (char& c : name)
    if (c == ' ') c = '0';
  const std::string temporary = p.trace.tmp_path(name);

  FILE* out = create_temporary(temporary);
  if (!out) {
    p.trace.error_log_line(
        strprintf("daxdb_load -- Incorrecto -- (%s) (%s)\n", path.c_str(), temporary.c_str()));
    return {};
  }
  bool loaded = false;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    p.trace.error_log_line(strprintf("daxdb_load -- Imposible abrir -- (%s) errno=%d (%s)\n",
                                     path.c_str(), errno, temporary.c_str()));
  } else {
    unsigned char header[9] = {0};
    size_t got = std::fread(header, 1, sizeof header, in);
    bool magic = got >= SCRIPT_MAGIC.size();
    for (size_t i = 0; magic && i < SCRIPT_MAGIC.size(); ++i) magic = header[i] == SCRIPT_MAGIC[i];
    if (!magic) {
      p.trace.error_log_line(strprintf("daxdb_load -- Imposible leer cabecera -- (%s) (%s)\n",
                                       path.c_str(), temporary.c_str()));
    } else {
      loaded = true;
      if (got == sizeof header) {
        const unsigned char key[3] = {header[6], header[7], header[8]};
        const unsigned char mask = loader_mask();
        unsigned long i = 0;
        for (int c; (c = std::fgetc(in)) != EOF; ++i) {
          unsigned char plain =
              unscramble_script_byte(static_cast<unsigned char>(c), key[i % 3], mask);
          if (plain != '\r') std::fputc(plain, out);
        }
      }
    }
    std::fclose(in);
  }
  std::fflush(out);
  std::fclose(out);
  if (loaded) return temporary;
  p.trace.error_log_line(
      strprintf("daxdb_load -- Incorrecto -- (%s) (%s)\n", path.c_str(), temporary.c_str()));
  return {};
}

}  // namespace ketu
