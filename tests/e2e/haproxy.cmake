# deploy/haproxy/ketu.cfg in front of threaded servers (the thread-safe PHP's build):
# cookie stickiness, the health check on the status page (a refused probe, a database
# stopped under its clients), the status page refused.
if(PHP_ZTS)
  math(EXPR KETU_HAPROXY_PG_PORT "${KETU_TEST_PG_PORT} + 100")
  add_test(NAME e2e_haproxy
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/haproxy_test $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_haproxy PROPERTIES LABELS "e2e;zts" TIMEOUT 300 SKIP_RETURN_CODE 77
                       ENVIRONMENT "KETU_ZTS_PHP=${PHP_PREFIX};KETU_HAPROXY_PG_PORT=${KETU_HAPROXY_PG_PORT}")
endif()
