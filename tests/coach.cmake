# The teaching coach: talm check, teach and add, beside the real ocrat and ocr98.
add_executable(talm_coach_test ${CMAKE_CURRENT_LIST_DIR}/talm_coach_test.cpp)
target_link_libraries(talm_coach_test PRIVATE e2e_support gtext_at GTest::gtest_main)
target_compile_definitions(talm_coach_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_OCR98="$<TARGET_FILE:ocr98>"
                           TALM_TALM="$<TARGET_FILE:talm>")
add_dependencies(talm_coach_test ocrat ocr98 talm)
gtest_discover_tests(talm_coach_test TEST_PREFIX "talm." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# The page's panel in headless Chromium, against talm on the native file
# (skipped without the web build or the browser).
find_program(TALM_COACH_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
# Each case with its timeout: the page's check, its "Remove" beside another
# tab's save, and its "Remove" beside the program running on a loaded file,
# then "Match".
foreach(machine ocrat ocr98)
  foreach(run "coach;45" "coach_tabs;60" "coach_match;180")
    list(GET run 0 case)
    list(GET run 1 timeout)
    add_test(NAME web_${machine}_${case}
             COMMAND ${TALM_COACH_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/coach_test.py ${CMAKE_SOURCE_DIR}/out/web ${machine}
                     $<TARGET_FILE:${machine}> $<TARGET_FILE:talm> ${case})
    set_tests_properties(web_${machine}_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout}
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endforeach()

# check against matching itself, in one process.
add_executable(check_matching_test ${CMAKE_CURRENT_LIST_DIR}/check_matching_test.cpp ${CMAKE_SOURCE_DIR}/talm/check.cpp)
target_link_libraries(check_matching_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(check_matching_test TEST_PREFIX "talm." PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
