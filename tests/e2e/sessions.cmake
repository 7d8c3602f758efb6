# Working sessions across pages under 32 concurrent clients: on Apache httpd with request
# threads (the thread-safe PHP's build), and on php-fpm with four workers, which loses
# them (Debian's PHP build).
if(PHP_ZTS)
  add_test(NAME e2e_sessions_apache
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/sessions_test apache $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_sessions_apache PROPERTIES LABELS "e2e;zts" TIMEOUT 300
                       ENVIRONMENT "KETU_ZTS_PHP=${PHP_PREFIX}")
elseif(EXISTS /usr/sbin/php-fpm8.2)
  add_test(NAME e2e_sessions_fpm
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/sessions_test fpm $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_sessions_fpm PROPERTIES LABELS e2e TIMEOUT 300)
endif()
