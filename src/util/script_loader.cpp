#include "util/script_loader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

void ScriptReader::feed(std::string_view bytes, std::string& plain) {
  size_t i = 0;
  while (header_size_ < HEADER_SIZE && i < bytes.size())
    header_[header_size_++] = static_cast<unsigned char>(bytes[i++]);
  if (header_size_ < HEADER_SIZE || rejected()) return;
  const unsigned char* key = header_ + SCRIPT_MAGIC.size();
  for (; i < bytes.size(); ++i, ++position_) {
    unsigned char c =
        unscramble_script_byte(static_cast<unsigned char>(bytes[i]), key[position_ % 3], mask_);
    if (c != '\r') plain += static_cast<char>(c);
  }
}

bool ScriptReader::rejected() const {
  const size_t known = std::min(header_size_, SCRIPT_MAGIC.size());
  return std::string_view(reinterpret_cast<const char*>(header_), known) !=
         SCRIPT_MAGIC.substr(0, known);
}

bool ScriptReader::has_magic() const {
  return header_size_ >= SCRIPT_MAGIC.size() && !rejected();
}

std::optional<std::string> read_scrambled_script(std::string_view file, unsigned char mask) {
  ScriptReader reader(mask);
  std::string plain;
  reader.feed(file, plain);
  if (!reader.has_magic()) return std::nullopt;
  return plain;
}

namespace {

// Names taken (by another worker, or left by an earlier one: the module never deletes
// these files) are passed over; after this many the load fails.
constexpr int MAX_NAME_TRIES = 1000;

// "fiche" + "%3d.%d" of the millisecond and the call number + ".tmp", spaces as "0".
std::string temporary_name(int call) {
  std::string name = "fiche" + strprintf("%3d.%d", local_now().millisecond, call) + ".tmp";
  for (char& c : name)
    if (c == ' ') c = '0';
  return name;
}

// Creates a temporary file of a name no one else holds: exclusively, so that two
// workers never share one (each would run the other's script), never through a link.
// Each try takes the next call number of the process. temporary is the last name tried.
FILE* create_temporary(Process& p, int call, std::string& temporary) {
  for (int tries = 0;; ++tries) {
    temporary = p.trace.tmp_path(temporary_name(call));
    int fd = open_tmp_file(temporary, O_WRONLY | O_CREAT | O_EXCL, PRIVATE_FILE_MODE);
    if (fd >= 0) {
      FILE* file = ::fdopen(fd, "w");
      if (!file) ::close(fd);
      return file;
    }
    if (errno != EEXIST || tries + 1 == MAX_NAME_TRIES) return nullptr;
    call = p.load_counter.fetch_add(1) + 1;
  }
}

}  // namespace

std::string daxdb_load(Process& p, std::string_view path_arg) {
  const int call = p.load_counter.fetch_add(1) + 1;
  const std::string path(path_arg);
  std::string temporary;
  FILE* out = create_temporary(p, call, temporary);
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
    ScriptReader reader(loader_mask());
    std::string plain;
    char piece[16384];
    for (size_t got; !reader.rejected() && (got = std::fread(piece, 1, sizeof piece, in)) > 0;) {
      plain.clear();
      reader.feed({piece, got}, plain);
      std::fwrite(plain.data(), 1, plain.size(), out);
    }
    if (!reader.has_magic()) {
      p.trace.error_log_line(strprintf("daxdb_load -- Imposible leer cabecera -- (%s) (%s)\n",
                                       path.c_str(), temporary.c_str()));
    } else {
      loaded = true;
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
