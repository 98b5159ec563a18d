# The teaching coach: talm check, teach and add, beside the real ocrat and ocr98.
add_executable(talm_coach_test ${CMAKE_CURRENT_LIST_DIR}/talm_coach_test.cpp)
target_link_libraries(talm_coach_test PRIVATE e2e_support gtext_at GTest::gtest_main)
target_compile_definitions(talm_coach_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_OCR98="$<TARGET_FILE:ocr98>"
                           TALM_TALM="$<TARGET_FILE:talm>")
add_dependencies(talm_coach_test ocrat ocr98 talm)
gtest_discover_tests(talm_coach_test TEST_PREFIX "talm." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
