// ketu-scramble IN OUT: writes OUT as a scrambled script that daxdb_load reads back:
// the magic, three key bytes, then each byte of IN scrambled with the key cycle and
// the loader's mask (KETU_LOADER_MASK when set, as in the module).
//
// The input is never destroyed: an OUT that is IN under any name (the same path, a
// symbolic or a hard link), an IN or OUT that is a directory and an OUT that is not a
// regular file are refused. OUT is written to a new file beside it and renamed into
// place once complete, so a failure leaves any earlier OUT as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "util/script_loader.h"

namespace {

int fail(const std::string& what, int error) {
  std::fprintf(stderr, "ketu-scramble: %s: %s\n", what.c_str(), std::strerror(error));
  return 1;
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "ketu-scramble: %s\n", why.c_str());
  return 1;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the scrambled form of in to out; false on a read or write error.
bool scramble(FILE* in, FILE* out) {
  std::random_device random;
  const unsigned char key[3] = {static_cast<unsigned char>(random()),
                                static_cast<unsigned char>(random()),
                                static_cast<unsigned char>(random())};
  const unsigned char mask = ketu::loader_mask();
  std::fwrite(ketu::SCRIPT_MAGIC.data(), 1, ketu::SCRIPT_MAGIC.size(), out);
  std::fwrite(key, 1, sizeof key, out);
  unsigned long i = 0;
  for (int c; (c = std::fgetc(in)) != EOF; ++i)
    std::fputc(ketu::scramble_script_byte(static_cast<unsigned char>(c), key[i % 3], mask), out);
  return !std::ferror(in) && !std::ferror(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ketu-scramble IN OUT\n");
    return 2;
  }
  const std::string in_path = argv[1], out_path = argv[2];
  FILE* in = std::fopen(in_path.c_str(), "rb");
  if (!in) return fail(in_path, errno);
  struct stat in_st, out_st;
  if (::fstat(::fileno(in), &in_st) != 0) return fail(in_path, errno);
  if (S_ISDIR(in_st.st_mode)) return refuse(in_path + ": is a directory, not a script");
  // An existing OUT is replaced where it really is: through its links, as a plain
  // write would, so that a link stays a link.
  std::string target = out_path;
  const bool out_exists = ::stat(out_path.c_str(), &out_st) == 0;
  if (out_exists) {
    if (out_st.st_dev == in_st.st_dev && out_st.st_ino == in_st.st_ino)
      return refuse(out_path + ": is the input " + in_path +
                    " (the same file or a link to it); it would be destroyed");
    if (S_ISDIR(out_st.st_mode)) return refuse(out_path + ": is a directory");
    // A device or a pipe cannot be replaced by renaming.
    if (!S_ISREG(out_st.st_mode)) return refuse(out_path + ": is not a regular file");
    char* real = ::realpath(out_path.c_str(), nullptr);
    if (!real) return fail(out_path, errno);
    target = real;
    std::free(real);
  } else if (errno != ENOENT) {
    return fail(out_path, errno);
  }

  // The new file beside OUT, so that the rename stays on one file system.
  std::string temporary = directory_of(target) + "/.ketu-scramble.XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail(out_path, errno);
  // mkstemp makes the file private to its owner: give it the mode of the OUT it
  // replaces, or the one a plain create would give.
  const mode_t umask_bits = ::umask(0);
  ::umask(umask_bits);
  ::fchmod(fd, out_exists ? out_st.st_mode & 07777 : 0666 & ~umask_bits);
  FILE* out = ::fdopen(fd, "wb");
  if (!out) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(temporary, error);
  }
  int error = 0;
  errno = 0;
  if (!scramble(in, out)) error = errno ? errno : EIO;
  std::fclose(in);
  if (!error && std::fflush(out) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (std::fclose(out) != 0 && !error) error = errno;
  if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return fail(out_path, error);
  }
  return 0;
}
