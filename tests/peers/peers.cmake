# Test peers of the project's own, checked against the real client libraries they stand
# in front of. tds-probe speaks through the real FreeTDS DB-Library.
find_library(SYBDB_LIBRARY sybdb REQUIRED)
add_executable(tds-probe ${CMAKE_SOURCE_DIR}/peers/tds/probe.c)
target_link_libraries(tds-probe PRIVATE ${SYBDB_LIBRARY})
set_target_properties(tds-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_test(NAME peer_tds_standin
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/peers/tds_standin_test $<TARGET_FILE:tds-probe> ${CMAKE_SOURCE_DIR})
set_tests_properties(peer_tds_standin PROPERTIES LABELS peers TIMEOUT 300)
