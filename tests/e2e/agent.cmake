# The shipped systemd unit of ketu-agent is one that systemd accepts.
find_program(SYSTEMD_ANALYZE systemd-analyze)
if(SYSTEMD_ANALYZE)
  add_test(NAME agent_unit_file
           COMMAND sh -c "d=$(mktemp -d) && sed 's|/usr/local/bin/ketu-agent|$<TARGET_FILE:ketu-agent>|' ${CMAKE_SOURCE_DIR}/tools/ketu-agent.service > \"$d/ketu-agent.service\" && out=$(${SYSTEMD_ANALYZE} verify \"$d/ketu-agent.service\" 2>&1); rc=$?; rm -rf \"$d\"; printf '%s' \"$out\"; [ $rc = 0 ] && [ -z \"$out\" ]")
  set_tests_properties(agent_unit_file PROPERTIES LABELS e2e)
endif()
