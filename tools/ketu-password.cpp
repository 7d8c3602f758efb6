// ketu-password PLAIN: prints the scrambled form of a password, as WWW_PASSWDE and
// the SQL Server login expect it (KETU_PASSWORD_MASK when set, as in the module).
#include <cstdio>

#include "module/password.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ketu-password PLAIN\n");
    return 2;
  }
  auto scrambled = ketu::cifra_clave(argv[1]);
  if (!scrambled) {
    std::fprintf(stderr,
                 "ketu-password: this password has a character that the mask turns into a digit\n");
    return 1;
  }
  std::printf("%s\n", scrambled->c_str());
  return 0;
}
