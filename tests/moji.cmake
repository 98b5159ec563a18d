# The recognition engine: features read from the picture, the dictionary and
# its data file, the nearest entries; its fast paths.
add_executable(moji_feature_test ${CMAKE_CURRENT_LIST_DIR}/moji_feature_test.cpp)
target_link_libraries(moji_feature_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_feature_test TEST_PREFIX "moji.")

add_executable(moji_dict_test ${CMAKE_CURRENT_LIST_DIR}/moji_dict_test.cpp)
target_link_libraries(moji_dict_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_dict_test TEST_PREFIX "moji.")

add_executable(moji_savecut_test ${CMAKE_CURRENT_LIST_DIR}/moji_savecut_test.cpp)
target_link_libraries(moji_savecut_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_savecut_test TEST_PREFIX "moji." PROPERTIES TIMEOUT 300)

# The engine's nearest-entries search behind the candidates.
add_executable(moji_nearest_test ${CMAKE_CURRENT_LIST_DIR}/moji_nearest_test.cpp)
target_link_libraries(moji_nearest_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_nearest_test TEST_PREFIX "moji.")

# The recogniser's fast paths checked against the plain reading they stand
# for: the box scan, the probe walk and the search over the table.
add_executable(moji_fast_test ${CMAKE_CURRENT_LIST_DIR}/moji_fast_test.cpp)
target_link_libraries(moji_fast_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_fast_test TEST_PREFIX "moji.")

# The same readings over the PC-9801's board.
add_executable(moji_fast98_test ${CMAKE_CURRENT_LIST_DIR}/moji_fast_test.cpp)
target_link_libraries(moji_fast98_test PRIVATE moji_98 GTest::gtest_main)
gtest_discover_tests(moji_fast98_test TEST_PREFIX "moji98.")
