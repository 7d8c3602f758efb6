# The demo application (demo/serve) driven end to end by headless Chromium.
add_test(NAME e2e_demo COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/demo_test $<TARGET_FILE:ketu> ${CMAKE_BINARY_DIR}/e2e)
set_tests_properties(e2e_demo PROPERTIES LABELS e2e TIMEOUT 300)
