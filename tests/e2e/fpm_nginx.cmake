# The module under nginx and php-fpm as a Debian site runs them (demo/serve-fpm): the
# default pool with clear_env, php-fpm -t, and a pool of more workers than numbers.
add_test(NAME e2e_fpm_nginx
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fpm_nginx_test $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_fpm_nginx PROPERTIES LABELS e2e TIMEOUT 600)
