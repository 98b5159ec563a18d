# The recognition engine: features read from the picture, the dictionary and
# its data file.
add_executable(moji_feature_test ${CMAKE_CURRENT_LIST_DIR}/moji_feature_test.cpp)
target_link_libraries(moji_feature_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_feature_test TEST_PREFIX "moji.")

add_executable(moji_dict_test ${CMAKE_CURRENT_LIST_DIR}/moji_dict_test.cpp)
target_link_libraries(moji_dict_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_dict_test TEST_PREFIX "moji.")

add_executable(moji_savecut_test ${CMAKE_CURRENT_LIST_DIR}/moji_savecut_test.cpp)
target_link_libraries(moji_savecut_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_savecut_test TEST_PREFIX "moji." PROPERTIES TIMEOUT 300)
