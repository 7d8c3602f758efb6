# A one-minute soak (bench/soak/run 1) on the thread-safe PHP's build: one database
# restart and one drop of every AS/400 link under 64 clients. Label bench: no stage of
# ./run test runs it; "ctest -L bench" does, and ./run soak runs the ten-minute one.
if(PHP_ZTS)
  math(EXPR KETU_SOAK_PG_PORT "${KETU_TEST_PG_PORT} + 1")
  add_test(NAME bench_soak_1min COMMAND ${CMAKE_CURRENT_LIST_DIR}/run 1)
  set_tests_properties(bench_soak_1min PROPERTIES LABELS "bench" TIMEOUT 300 RUN_SERIAL TRUE
                       ENVIRONMENT "KETU_ZTS_PHP=${PHP_PREFIX};KETU_SO=$<TARGET_FILE:ketu>;KETU_SOAK_PG_PORT=${KETU_SOAK_PG_PORT}")
endif()
