dnl The phpize build, for PHP users: phpize && ./configure --enable-ketu && make.
dnl The CMake build (./run build) is the main one and also builds the tests and tools.
PHP_ARG_ENABLE([ketu], [whether to enable ketu],
  [AS_HELP_STRING([--enable-ketu], [Enable the ketu runtime and data-access layer])], [no])

if test "$PHP_KETU" != "no"; then
  PHP_REQUIRE_CXX()
  PKG_CHECK_MODULES([ODBC], [odbc])
  PHP_EVAL_LIBLINE([$ODBC_LIBS], [KETU_SHARED_LIBADD])
  PHP_EVAL_INCLINE([$ODBC_CFLAGS])
  KETU_UNIXODBC_VERSION=`$PKG_CONFIG --modversion odbc 2>/dev/null`
  AC_DEFINE_UNQUOTED([KETU_UNIXODBC_VERSION], ["$KETU_UNIXODBC_VERSION"], [unixODBC the module is built with])
  AC_CHECK_HEADER([sybdb.h], [], [AC_MSG_ERROR([sybdb.h not found: install FreeTDS DB-Library (freetds-dev)])])
  PHP_ADD_LIBRARY([sybdb], 1, [KETU_SHARED_LIBADD])
  PHP_ADD_LIBRARY([stdc++], 1, [KETU_SHARED_LIBADD])
  PHP_SUBST([KETU_SHARED_LIBADD])
  dnl Every src/**/*.cpp, as CMakeLists.txt takes them (the core and the binding in one
  dnl module here), and a build folder for each folder that holds one: a file added or
  dnl moved under src/ needs no list edited.
  ketu_sources=`cd "$srcdir" && find src -name '*.cpp' | LC_ALL=C sort | tr '\n' ' '`
  ketu_dirs=`cd "$srcdir" && find src -name '*.cpp' | sed 's|/[[^/]]*$||' | LC_ALL=C sort -u | tr '\n' ' '`
  PHP_NEW_EXTENSION([ketu], [$ketu_sources], [$ext_shared], [], [-std=c++20 -I@ext_srcdir@/src -DZEND_ENABLE_STATIC_TSRMLS_CACHE=1], [cxx])
  for dir in $ketu_dirs; do
    PHP_ADD_BUILD_DIR([$ext_builddir/$dir])
  done
fi
