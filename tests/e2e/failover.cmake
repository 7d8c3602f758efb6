# A failover behind deploy/haproxy/ketu.cfg: three threaded servers (the thread-safe PHP's
# build), one killed mid-run; every page shows its own browser's rows or is refused, the
# lost server's browsers move, the others notice nothing.
if(PHP_ZTS)
  add_test(NAME e2e_failover
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/failover_test $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_failover PROPERTIES LABELS "e2e;zts" TIMEOUT 300 SKIP_RETURN_CODE 77
                       ENVIRONMENT "KETU_ZTS_PHP=${PHP_PREFIX}")
endif()
