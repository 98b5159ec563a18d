# The suite's own rules: every shell test stops on its own errors, and every
# test has a TIMEOUT of its own.
add_test(NAME suite_shell_tests COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/support/shell_check.sh ${CMAKE_CURRENT_LIST_DIR})
add_test(NAME suite_timeouts COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/support/timeouts_check.py ${CMAKE_BINARY_DIR})
set_tests_properties(suite_shell_tests suite_timeouts PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
