# The threaded host: request threads of one process on PHP's embed SAPI, running pages
# against SQLite and PostgreSQL in both ODBC connection modes, on the Oracle layer, on
# SQL Server and over the AS/400 link (label threads, so the ThreadSanitizer run takes
# them too).
find_library(PHP_EMBED_LIBRARY NAMES php PATHS ${PHP_PREFIX}/lib/php ${PHP_PREFIX}/lib
             NO_DEFAULT_PATH REQUIRED)
add_executable(threaded_host ${CMAKE_CURRENT_SOURCE_DIR}/threads/threaded_host.cpp)
target_include_directories(threaded_host SYSTEM PRIVATE
  ${PHP_INCLUDE_DIR} ${PHP_INCLUDE_DIR}/main ${PHP_INCLUDE_DIR}/TSRM ${PHP_INCLUDE_DIR}/Zend)
target_link_libraries(threaded_host PRIVATE ${PHP_EMBED_LIBRARY} pthread)
set_target_properties(threaded_host PROPERTIES BUILD_RPATH ${PHP_PREFIX}/lib/php
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# 8 threads x 2,000 pages each; fewer under the sanitizers, which slow every page down
# many times over.
if(KETU_SANITIZE STREQUAL "")
  set(KETU_THREAD_PAGES 2000 CACHE STRING "pages per thread of the threaded tests")
else()
  set(KETU_THREAD_PAGES 300 CACHE STRING "pages per thread of the threaded tests")
endif()
# A connection made and dropped by every page is the slow mode (connects are made one at
# a time): a fifth of the pages.
math(EXPR KETU_RECONNECT_PAGES "${KETU_THREAD_PAGES} / 5")
foreach(backend sqlite postgresql)
  foreach(mode shared per-cursor per-cursor-reconnect oracle oracle-documents)
    set(name threads_${backend}_${mode})
    set(pages ${KETU_THREAD_PAGES})
    if(mode MATCHES "per-cursor-reconnect|oracle-documents")
      set(pages ${KETU_RECONNECT_PAGES})
    endif()
    add_test(NAME ${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/threads/run_pages $<TARGET_FILE:threaded_host>
                     $<TARGET_FILE:ketu> ${backend} ${mode} 8 ${pages})
    set_tests_properties(${name} PROPERTIES LABELS "threads;zts" TIMEOUT 900
      ENVIRONMENT "KETU_PG_DIR=${KETU_TEST_PG_DIR};KETU_PG_PORT=${KETU_TEST_PG_PORT};KETU_PG_CLUSTER=${CMAKE_CURRENT_SOURCE_DIR}/pg/cluster;${SANITIZED_HOST_ENV}")
    if(backend STREQUAL "postgresql")
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pg)
    endif()
  endforeach()
endforeach()
# Sessions bound to their browsers: each thread a browser, each page trying another's
# live session and cursor while that page reads on.
add_test(NAME threads_sqlite_browsers
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/threads/run_pages $<TARGET_FILE:threaded_host>
                 $<TARGET_FILE:ketu> sqlite browsers 8 ${KETU_THREAD_PAGES})
set_tests_properties(threads_sqlite_browsers PROPERTIES LABELS "threads;zts" TIMEOUT 900
  ENVIRONMENT "${SANITIZED_HOST_ENV}")
# The AS/400 link: every page's slot opens a link of its own to the stand-in and closes
# it at the end. Each link leaves a loopback port in TIME_WAIT for a minute, and such a
# port is refused to a server that would listen on it (the test clusters' ports lie in
# the range the system hands out): 100 pages a thread keep that churn small.
add_test(NAME threads_as400_link
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/threads/run_pages $<TARGET_FILE:threaded_host>
                 $<TARGET_FILE:ketu> as400 link 8 100)
set_tests_properties(threads_as400_link PROPERTIES LABELS "threads;zts" TIMEOUT 900
  ENVIRONMENT "${SANITIZED_HOST_ENV}")
# The same at the full trace: every statement's trace reads the link state of the
# first slots while their pages write it.
add_test(NAME threads_as400_link_traced
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/threads/run_pages $<TARGET_FILE:threaded_host>
                 $<TARGET_FILE:ketu> as400 link-traced 8 30)
set_tests_properties(threads_as400_link_traced PROPERTIES LABELS "threads;zts" TIMEOUT 900
  ENVIRONMENT "${SANITIZED_HOST_ENV}")
# SQL Server through FreeTDS, against the TDS stand-in that run_pages starts: one mode,
# a connection made at each cursor opening.
add_test(NAME threads_sqlserver
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/threads/run_pages $<TARGET_FILE:threaded_host>
                 $<TARGET_FILE:ketu> sqlserver per-cursor-reconnect 8 ${KETU_RECONNECT_PAGES})
set_tests_properties(threads_sqlserver PROPERTIES LABELS "threads;zts" TIMEOUT 900
                     ENVIRONMENT "${SANITIZED_HOST_ENV}")
