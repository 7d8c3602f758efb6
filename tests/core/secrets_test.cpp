// Password scrambling, and the masking that keeps secrets out of traces.
#include <gtest/gtest.h>

#include "db/password.h"
#include "module/trace.h"
#include "platform/environment.h"

namespace ketu {
namespace {

TEST(Password, DecodesHexPairsMaskingAllButDigits) {
  EXPECT_EQ(descifra_clave(""), "");
  EXPECT_EQ(descifra_clave("3132"), "12");  // digits are kept
  // 'a' ^ 0x2B = 0x4A; an odd last digit pairs with a low half of 0.
  EXPECT_EQ(descifra_clave("4a"), "a");
  EXPECT_EQ(descifra_clave("4"), std::string(1, static_cast<char>(0x40 ^ DEFAULT_PASSWORD_MASK)));
  // Upper-case and other characters count as 0.
  EXPECT_EQ(descifra_clave("4A"), std::string(1, static_cast<char>(0x40 ^ DEFAULT_PASSWORD_MASK)));
  for (const char* plain : {"ketu-secret", "P4ss w0rd!", "ñandú"}) {
    auto scrambled = cifra_clave(plain);
    ASSERT_TRUE(scrambled) << plain;
    EXPECT_EQ(descifra_clave(*scrambled), plain);
  }
}

TEST(Password, ASiteMaskIsUsedByBothDirections) {
  env_put("KETU_PASSWORD_MASK", "0x11");
  auto scrambled = cifra_clave("abc");
  ASSERT_TRUE(scrambled);
  EXPECT_EQ(*scrambled, "707372");
  EXPECT_EQ(descifra_clave(*scrambled), "abc");
  env_put("KETU_PASSWORD_MASK", "nonsense");
  EXPECT_EQ(password_mask(), DEFAULT_PASSWORD_MASK);
  env_unset("KETU_PASSWORD_MASK");
}

TEST(Password, RefusesWhatCouldNotBeReadBack) {
  // A byte whose masked form is a digit would come back unmasked.
  EXPECT_FALSE(cifra_clave(std::string(1, static_cast<char>('0' ^ DEFAULT_PASSWORD_MASK))));
}

struct MaskCase {
  const char* name;
  const char* value;
  const char* shown;
};

TEST(Masking, PasswordsNeverReachATrace) {
  const MaskCase cases[] = {
      {"WWW_PASSWD", "s3cret", "xxxxx"},
      {"WWW_PASSWDE", "0a0b", "xxxxx"},
      {"WWW_DSN", "DSN=x;UID=u;PWD=s3cret", "DSN=x;UID=u;PWD=xxxxx"},
      {"WWW_DSN", "Driver=PG;pwd=a;Port=1", "Driver=PG;pwd=xxxxx;Port=1"},
      {"WWW_DSN", "Driver=PG; Password =a b;", "Driver=PG; Password =xxxxx;"},
      {"WWW_DSNE", "DSN=x;PWD=X;", "DSN=x;PWD=xxxxx;"},
      {"WWW_GLOBAL", "400", "400"},
      {"WWW_DSN", "DSN=x;PWDX=1", "DSN=x;PWDX=1"},
      // Braced values run to their closing brace; "}}" is a brace inside one.
      {"WWW_DSN", "UID=sa;PWD={ab;S3cr3t}};x};Encrypt=yes", "UID=sa;PWD=xxxxx;Encrypt=yes"},
      {"WWW_DSN", "PWD= {a;b};UID=u", "PWD=xxxxx;UID=u"},
      {"WWW_DSN", "UID=a;PWD={never closed;S3cr3t", "UID=a;PWD=xxxxx"},
      {"WWW_DSN", "Driver={SQL;PWD=kept};UID=u", "Driver={SQL;PWD=kept};UID=u"},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(masked_value(c.name, c.value), c.shown) << c.value;
}

}  // namespace
}  // namespace ketu
