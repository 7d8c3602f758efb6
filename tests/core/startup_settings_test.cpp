// When start-up runs for each SAPI and command line, the three places a setting is
// looked up in, and the refusals of the php.ini directives.
#include <gtest/gtest.h>

#include <cstdlib>

#include "module/directives.h"
#include "module/startup_moment.h"
#include "platform/environment.h"

namespace ketu {
namespace {

TEST(StartupMoment, EachSapiAndCommandLine) {
  using M = StartupMoment;
  struct Case {
    const char* sapi;
    std::vector<std::string> args;
    M want;
  } cases[] = {
      {"cli", {"php", "-m"}, M::first_call},
      {"cli", {"php", "script.php"}, M::first_call},
      {"phpdbg", {"phpdbg"}, M::first_call},
      {"cli-server", {"php", "-S", "127.0.0.1:80"}, M::module_start},
      {"embed", {"host"}, M::module_start},
      {"fpm-fcgi", {"php-fpm8.2", "--nodaemonize", "--fpm-config", "/etc/php/8.2/fpm/php-fpm.conf"},
       M::module_start},
      {"fpm-fcgi", {"php-fpm8.2", "-t"}, M::configuration_check},
      {"fpm-fcgi", {"php-fpm8.2", "-tt"}, M::configuration_check},
      {"fpm-fcgi", {"php-fpm8.2", "-Ft"}, M::configuration_check},
      {"fpm-fcgi", {"php-fpm8.2", "--test"}, M::configuration_check},
      {"fpm-fcgi", {"php-fpm8.2", "-y", "/etc/t.conf", "-m"}, M::configuration_check},
      {"fpm-fcgi", {"php-fpm8.2", "-v"}, M::configuration_check},
      {"fpm-fcgi", {"php-fpm8.2", "-i"}, M::configuration_check},
      // A value that looks like an option is the option's value, not -t.
      {"fpm-fcgi", {"php-fpm8.2", "-y", "-t", "-F"}, M::module_start},
      {"fpm-fcgi", {"php-fpm8.2", "-c/etc/php-t.ini", "-F"}, M::module_start},
      {"fpm-fcgi", {"php-fpm8.2", "-d", "ketu.root=/srv/-t"}, M::module_start},
      {"apache2handler", {"/usr/sbin/apache2", "-k", "start"}, M::module_start},
      {"apache2handler", {"/usr/sbin/apache2", "-t"}, M::configuration_check},
      {"apache2handler", {"/usr/sbin/apache2", "-t", "-D", "DUMP_MODULES"}, M::configuration_check},
      {"apache2handler", {"/usr/sbin/apache2", "-D", "FOREGROUND"}, M::module_start},
      {"cgi-fcgi", {"php-cgi", "-b", "127.0.0.1:9000"}, M::module_start},
      {"cgi-fcgi", {"php-cgi", "-v"}, M::configuration_check},
  };
  for (const Case& c : cases) {
    std::string shown = c.sapi;
    for (const std::string& a : c.args) shown += " " + a;
    EXPECT_EQ(startup_moment(c.sapi, c.args), c.want) << shown;
  }
}

// A worker whose server emptied its environment after start-up (php-fpm's clear_env)
// still reads start-up's values; its own values and daxdb_putenv's win; the host's
// defaults come last.
TEST(StartupValues, LayersInOrder) {
  env_put("KETU_T_KEPT", "from-startup");
  env_put("KETU_T_OWN", "from-startup");
  env_set_default("KETU_T_KEPT", "from-directive");
  env_set_default("KETU_T_DEFAULT", "from-directive");
  env_keep_startup_values();
  // What clearenv leaves, then what the pool's env[...] sets.
  ::unsetenv("KETU_T_KEPT");
  ::unsetenv("KETU_T_OWN");
  ::setenv("KETU_T_OWN", "from-pool", 1);
  EXPECT_EQ(env_get("KETU_T_KEPT"), "from-startup");
  EXPECT_EQ(env_get("KETU_T_OWN"), "from-pool");
  EXPECT_EQ(env_get("KETU_T_DEFAULT"), "from-directive");
  EXPECT_EQ(env_get("KETU_T_NOWHERE"), "");
  env_put("KETU_T_KEPT", "from-putenv");
  EXPECT_EQ(env_get("KETU_T_KEPT"), "from-putenv");
  // An empty value the worker sets is its own too.
  ::setenv("KETU_T_KEPT", "", 1);
  EXPECT_EQ(env_get("KETU_T_KEPT"), "");
  ::unsetenv("KETU_T_KEPT");

  // A started program gets start-up's values of the names the worker lost.
  bool kept = false, own = false;
  for (const std::string& e : env_snapshot()) {
    kept |= e == "KETU_T_KEPT=from-startup";
    own |= e == "KETU_T_OWN=from-pool";
    EXPECT_NE(e, "KETU_T_OWN=from-startup");
  }
  EXPECT_TRUE(kept);
  EXPECT_TRUE(own);

  env_unset("KETU_T_KEPT");  // removes it from start-up's values too
  EXPECT_EQ(env_get("KETU_T_KEPT"), "from-directive");
  env_set_default("KETU_T_KEPT", "");
  env_set_default("KETU_T_DEFAULT", "");
  EXPECT_EQ(env_get("KETU_T_DEFAULT"), "");
  env_unset("KETU_T_OWN");
  env_forget_startup_values();
}

TEST(Directives, RefusedValuesAndTheirReasons) {
  struct Case {
    const char* directive;
    const char* value;
    bool taken;
  } cases[] = {
      {"ketu.root", "/srv/site", true},
      {"ketu.root", "srv/site", false},
      {"ketu.root", "", false},
      {"ketu.root", "/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"ketu.slot_idle_seconds", "600", true},
      {"ketu.slot_idle_seconds", "0", true},
      {"ketu.slot_idle_seconds", "-5", false},
      {"ketu.slot_idle_seconds", "10m", false},
      {"ketu.link_timeout", "86400", true},
      {"ketu.link_timeout", "86401", false},
      {"ketu.link_timeout", "abc", false},
      {"ketu.link_shift", "0x2B", true},
      {"ketu.link_shift", "255", true},
      {"ketu.link_shift", "256", false},
      {"ketu.link_shift", "0x100", false},
      {"ketu.odbc_serialize", "", true},
      {"ketu.odbc_serialize", "1", true},
      {"ketu.odbc_serialize", "yes", false},
      {"ketu.session_binding", "0", true},
      {"ketu.session_binding", "", false},
      {"ketu.session_binding", "on", false},
      {"ketu.tds_timeout", "0", true},
      {"ketu.tds_timeout", "1.5", false},
      {"ketu.statement_cache", "99999999999", false},
      {"ketu.scramble_plain", "", true},
      {"ketu.scramble_plain", "short", false},
      {"ketu.scramble_coded", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_", true},
      {"ketu.scramble_coded", "aacdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_", false},
  };
  for (const Case& c : cases) {
    const Directive* d = find_directive(c.directive);
    ASSERT_NE(d, nullptr) << c.directive;
    EXPECT_EQ(directive_refusal(*d, c.value).empty(), c.taken) << c.directive << "=" << c.value;
  }
  // Every default is a value its directive takes.
  for (const Directive& d : directives())
    EXPECT_EQ(directive_refusal(d, d.default_value), "") << d.name;
}

TEST(Directives, ARefusedValueIsNamedAndGivesNoDefault) {
  const Directive& d = *find_directive("ketu.link_timeout");
  EXPECT_FALSE(directive_problem());
  set_directive_value(d, "soon");
  auto why = directive_problem();
  ASSERT_TRUE(why);
  EXPECT_EQ(*why,
            "php.ini: ketu.link_timeout = \"soon\" refused: not a whole number of seconds from 0 "
            "to 86400 (KETU_LINK_TIMEOUT)");
  EXPECT_EQ(env_get("KETU_LINK_TIMEOUT"), "");
  set_directive_value(d, "60");
  EXPECT_FALSE(directive_problem());
  EXPECT_EQ(env_get("KETU_LINK_TIMEOUT"), "60");
  // A secret is not repeated in the refusal.
  const Directive& mask = *find_directive("ketu.password_mask");
  set_directive_value(mask, "0x1FF");
  EXPECT_NE(directive_problem()->find("\"xxxxx\""), std::string::npos);
  set_directive_value(mask, mask.default_value);
  // One alphabet without the other would leave the built-in pair in silence.
  const Directive& plain = *find_directive("ketu.scramble_plain");
  set_directive_value(plain, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_");
  ASSERT_TRUE(directive_problem());
  EXPECT_NE(directive_problem()->find("set both or neither"), std::string::npos);
  set_directive_value(plain, "");
  set_directive_value(d, d.default_value);
  EXPECT_FALSE(directive_problem());
}

// A pool's php_admin_value for a directive start-up read in the master changes nothing
// in the worker: the worker says so; one read at use is not named.
TEST(Directives, StartupOnesSetAfterStartUpAreNamed) {
  keep_startup_directive_values();
  EXPECT_TRUE(startup_directives_changed().empty());
  const Directive& shift = *find_directive("ketu.link_shift");
  const Directive& mask = *find_directive("ketu.loader_mask");
  set_directive_value(shift, "7");
  set_directive_value(mask, "7");
  const auto lines = startup_directives_changed();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "php.ini: ketu.link_shift = \"7\" set for this worker has no effect: start-up read it "
            "in the server's parent process (\"0x2B\"); set it for the whole server");
  set_directive_value(shift, shift.default_value);
  set_directive_value(mask, mask.default_value);
  EXPECT_TRUE(startup_directives_changed().empty());
}

}  // namespace
}  // namespace ketu
