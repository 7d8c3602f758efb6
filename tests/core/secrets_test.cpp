// Password scrambling, and the masking that keeps secrets out of traces.
#include <gtest/gtest.h>

#include "module/password.h"
#include "module/secrets.h"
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
      // By the name: every name that speaks of a password, in any case.
      {"WWW_PASSWD", "s3cret", "xxxxx"},
      {"WWW_PASSWDE", "0a0b", "xxxxx"},
      {"db_password", "s3cret", "xxxxx"},
      {"SMTP_PWD", "s3cret", "xxxxx"},
      {"API_SECRET", "s3cret", "xxxxx"},
      {"KETU_PASSWORD_MASK", "0x2B", "xxxxx"},
      {"WWW_ENCRIP_PASS", "1", "1"},  // a switch
      {"WWW_GLOBAL", "400", "400"},
      // Connection strings: the password entry, with its braces.
      {"WWW_DSN", "DSN=x;UID=u;PWD=s3cret", "DSN=x;UID=u;PWD=xxxxx"},
      {"WWW_DSN", "Driver=PG;pwd=a;Port=1", "Driver=PG;pwd=xxxxx;Port=1"},
      {"WWW_DSN", "Driver=PG; Password =a b;", "Driver=PG; Password =xxxxx;"},
      {"WWW_DSNE", "DSN=x;PWD=X;", "DSN=x;PWD=xxxxx;"},
      {"WWW_DSN", "Driver=X;PWD={ab;S3cr3t};UID=u", "Driver=X;PWD=xxxxx;UID=u"},
      {"WWW_DSN", "PWD={a}}b;c};X=1", "PWD=xxxxx;X=1"},
      {"WWW_DSN", "PWD= {a;b}c;X=1", "PWD=xxxxx;X=1"},
      {"WWW_DSN", "UID=u;PWD={ab;cd", "UID=u;PWD=xxxxx"},
      {"WWW_DSN", "Driver=PG;sslpassword=k;X=1", "Driver=PG;sslpassword=xxxxx;X=1"},
      {"WWW_DSN", "Database={a;b};UID=pwd", "Database={a;b};UID=pwd"},
      // Any value may be a connection string.
      {"ORIGEN", "DSN=x;PWD={s;3}", "DSN=x;PWD=xxxxx"},
      {"WWW_GLOBAL", "400", "400"},
      // Braced values run to their closing brace; "}}" is a brace inside one.
      {"WWW_DSN", "UID=sa;PWD={ab;S3cr3t}};x};Encrypt=yes", "UID=sa;PWD=xxxxx;Encrypt=yes"},
      {"WWW_DSN", "PWD= {a;b};UID=u", "PWD=xxxxx;UID=u"},
      {"WWW_DSN", "UID=a;PWD={never closed;S3cr3t", "UID=a;PWD=xxxxx"},
      // What looks like a password inside another value is masked too (a driver's
      // message quotes connection strings in free text).
      {"WWW_DSN", "Driver={SQL;PWD=kept};UID=u", "Driver={SQL;PWD=xxxxx;UID=u"},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(masked_value(c.name, c.value), c.shown) << c.value;
}

TEST(Masking, DriverMessagesAndPageAddresses) {
  EXPECT_EQ(mask_connection_string("[unixODBC]Invalid attribute PWD={x;y} near 'DSN=a'"),
            "[unixODBC]Invalid attribute PWD=xxxxx");
  EXPECT_EQ(mask_connection_string("no password here"), "no password here");
  EXPECT_EQ(mask_request_uri("/login.php?user=a&pwd=s3&next=/x"),
            "/login.php?user=a&pwd=xxxxx&next=/x");
  EXPECT_EQ(mask_request_uri("/a.php?id=1#password=p"), "/a.php?id=1#password=xxxxx");
}

// What a tool must hide beyond the masked text: each secret as written and as read.
TEST(Masking, SecretsOfAConnectionString) {
  using V = std::vector<std::string>;
  EXPECT_EQ(connection_string_secrets("DSN=a;PWD=s3;UID=u"), V{"s3"});
  EXPECT_EQ(connection_string_secrets("Pwd = {a}}b;c};Secret=x"), (V{"{a}}b;c}", "a}b;c", "x"}));
  EXPECT_EQ(connection_string_secrets("DSN=a;PWD=;UID=u"), V{});
  EXPECT_EQ(connection_string_secrets("no password here"), V{});
}

// A line padded with tabs puts part of its value into the name.
TEST(Masking, NamesHoldingPartOfTheirValue) {
  const struct {
    const char *name, *value, *shown_name, *shown_value;
  } cases[] = {
      {"WWW_PASSWD\t\tsecret", "secret12345", "WWW_PASSWD\t\t", "xxxxx"},
      {"WWW_DSN\tDSN=a;PWD=b", "cd;UID=x", "WWW_DSN\t", "DSN=a;PWD=xxxxx;UID=x"},
      {"X\tPWDsecret", "v", "X\t", "xxxxx"},
      {"WWW_PASSWD=S3cr3tS", "3cr3t", "WWW_PASSWD", "xxxxx"},
      {"WWW_DSN=DSN=a;PWD", "=b;UID=x", "WWW_DSN", "=DSN=a;PWD=xxxxx;UID=x"},
      {"WWW_TEST=1xxxxxxx", "x", "WWW_TEST=1xxxxxxx", "x"},
      {"WWW_TEST\t1", "x", "WWW_TEST\t1", "x"},
      {"WWW_TEST", "1", "WWW_TEST", "1"},
  };
  for (const auto& c : cases) {
    ShownVariable shown = shown_variable(c.name, c.value);
    EXPECT_EQ(shown.name, c.shown_name) << c.name;
    EXPECT_EQ(shown.value, c.shown_value) << c.name;
  }
}

}  // namespace
}  // namespace ketu
