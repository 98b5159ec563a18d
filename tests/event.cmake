# The message queue and the poller.
add_executable(event_test ${CMAKE_CURRENT_LIST_DIR}/event_test.cpp)
target_link_libraries(event_test PRIVATE environ_at GTest::gtest_main)
gtest_discover_tests(event_test)
