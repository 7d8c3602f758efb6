# Process numbers, sessions and database connections under servers that fork their
# workers after module start-up: php-fpm (a worker killed and replaced) and the
# built-in server with PHP_CLI_SERVER_WORKERS, each against a private PostgreSQL.
add_test(NAME e2e_workers
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/workers_test $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_workers PROPERTIES LABELS e2e TIMEOUT 600)
