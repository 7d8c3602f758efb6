# The Debian packages installed into this machine, used, upgraded and purged (label
# package, run by ./run test after the thread-safe PHP's build): needs root, and the
# module built against the thread-safe PHP (KETU_PACKAGE_ZTS_BUILD, default build-zts/).
if(NOT PHP_ZTS)
  set(KETU_PACKAGE_ZTS_BUILD ${CMAKE_SOURCE_DIR}/build-zts CACHE PATH
      "the build against the thread-safe PHP whose module the package test ships")
  add_test(NAME packages
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/packages_test ${CMAKE_BINARY_DIR} ${KETU_PACKAGE_ZTS_BUILD}
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(packages PROPERTIES LABELS package TIMEOUT 900 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
