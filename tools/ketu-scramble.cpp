// ketu-scramble IN OUT: writes OUT as a scrambled script that daxdb_load reads back:
// the magic, three key bytes, then each byte of IN scrambled with the key cycle and
// the loader's mask (KETU_LOADER_MASK when set, as in the module).
#include <cstdio>
#include <random>

#include "util/script_loader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ketu-scramble IN OUT\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    std::fclose(in);
    return 1;
  }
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
  std::fclose(in);
  bool ok = std::fflush(out) == 0;
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::perror(argv[2]);
  return ok ? 0 : 1;
}
