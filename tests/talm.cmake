# talm, the companion command.
add_executable(talm_test ${CMAKE_CURRENT_LIST_DIR}/talm_test.cpp)
target_link_libraries(talm_test PRIVATE e2e_support moji_at gtext_at GTest::gtest_main)
target_compile_definitions(talm_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_TALM="$<TARGET_FILE:talm>")
add_dependencies(talm_test ocrat talm)
gtest_discover_tests(talm_test TEST_PREFIX "talm." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
