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
  ketu_sources=`cd "$srcdir" && echo src/module/*.cpp src/session/*.cpp src/db/*.cpp src/db/odbc/*.cpp src/db/sqlserver/*.cpp src/db/oracle/*.cpp src/db/oracle/oci/*.cpp src/db/as400/*.cpp src/documents/*.cpp src/query/*.cpp src/util/*.cpp src/platform/*.cpp src/php/*.cpp`
  PHP_NEW_EXTENSION([ketu], [$ketu_sources], [$ext_shared], [], [-std=c++20 -I@ext_srcdir@/src -DZEND_ENABLE_STATIC_TSRMLS_CACHE=1], [cxx])
  for dir in module session db db/odbc db/sqlserver db/oracle db/oracle/oci db/as400 documents query util platform php; do
    PHP_ADD_BUILD_DIR([$ext_builddir/src/$dir])
  done
fi
