# The windowing environment: object tree and widgets, board stack and main
# loop, start-up, message box and System Setting board; the message queue and
# the poller.
foreach(part widgets stack env)
  add_executable(environ_${part}_test ${CMAKE_CURRENT_LIST_DIR}/environ_${part}_test.cpp)
  target_link_libraries(environ_${part}_test PRIVATE environ_at platform_at pcat GTest::gtest_main)
  gtest_discover_tests(environ_${part}_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
endforeach()

# End to end: a small program of its own on the PC/AT machine, replayed
# headless with snapshots.
talm_program(envdemo at ${CMAKE_CURRENT_LIST_DIR}/envdemo/envdemo.cpp)
target_link_libraries(envdemo PRIVATE environ_at)
add_executable(environ_e2e_test ${CMAKE_CURRENT_LIST_DIR}/environ_e2e_test.cpp)
target_link_libraries(environ_e2e_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(environ_e2e_test PRIVATE ENVDEMO="$<TARGET_FILE:envdemo>")
add_dependencies(environ_e2e_test envdemo)
gtest_discover_tests(environ_e2e_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# The message queue and the poller.
add_executable(event_test ${CMAKE_CURRENT_LIST_DIR}/event_test.cpp)
target_link_libraries(event_test PRIVATE environ_at GTest::gtest_main)
gtest_discover_tests(event_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
