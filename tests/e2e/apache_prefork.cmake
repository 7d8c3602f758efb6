# The module under Apache prefork with Debian's mod_php, on a throw-away copy of
# /etc/apache2: the master's start-up as root, files under tmp/ that stay the site's,
# and 150 children against 99 process numbers, every page answered.
add_test(NAME e2e_apache_prefork
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/apache_prefork_test $<TARGET_FILE:ketu> ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e_apache_prefork PROPERTIES LABELS e2e TIMEOUT 600 SKIP_RETURN_CODE 77)
