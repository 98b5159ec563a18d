# The INT 33h driver both machines load, run on each of them.
add_executable(mousedrv_test ${CMAKE_CURRENT_LIST_DIR}/mousedrv_test.cpp)
target_link_libraries(mousedrv_test PRIVATE pcat pc98 front GTest::gtest_main)
gtest_discover_tests(mousedrv_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
