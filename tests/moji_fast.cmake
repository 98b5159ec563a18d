# The recogniser's fast paths checked against the plain reading they stand
# for: the box scan, the probe walk and the search over the table.
add_executable(moji_fast_test ${CMAKE_CURRENT_LIST_DIR}/moji_fast_test.cpp)
target_link_libraries(moji_fast_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_fast_test TEST_PREFIX "moji.")

# The same readings over the PC-9801's board.
add_executable(moji_fast98_test ${CMAKE_CURRENT_LIST_DIR}/moji_fast_test.cpp)
target_link_libraries(moji_fast98_test PRIVATE moji_98 GTest::gtest_main)
gtest_discover_tests(moji_fast98_test TEST_PREFIX "moji98.")
