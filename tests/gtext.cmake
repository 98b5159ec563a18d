# The built-in font.
add_executable(gtext_test ${CMAKE_CURRENT_LIST_DIR}/gtext_test.cpp)
target_link_libraries(gtext_test PRIVATE gtext_at GTest::gtest_main)
gtest_discover_tests(gtext_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
