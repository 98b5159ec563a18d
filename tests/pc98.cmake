# The PC-9801 below the system: the GA-1024 board and GA library, the INT 33h
# driver, the keyboard with its key assignments, INT 29h, ports and speaker.
add_executable(ga_test ${CMAKE_CURRENT_LIST_DIR}/ga_test.cpp)
target_link_libraries(ga_test PRIVATE pc98 front e2e_support GTest::gtest_main)
gtest_discover_tests(ga_test)

add_executable(pc98_devices_test ${CMAKE_CURRENT_LIST_DIR}/pc98_devices_test.cpp)
target_link_libraries(pc98_devices_test PRIVATE pc98 front GTest::gtest_main)
gtest_discover_tests(pc98_devices_test)
