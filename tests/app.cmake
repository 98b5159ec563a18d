# ocrat and ocr98 end to end.
add_executable(app_e2e_test ${CMAKE_CURRENT_LIST_DIR}/app_e2e_test.cpp)
target_link_libraries(app_e2e_test PRIVATE e2e_support gtext_at GTest::gtest_main)
target_compile_definitions(app_e2e_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_OCR98="$<TARGET_FILE:ocr98>")
add_dependencies(app_e2e_test ocrat ocr98)
gtest_discover_tests(app_e2e_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

add_executable(ocr98_e2e_test ${CMAKE_CURRENT_LIST_DIR}/ocr98_e2e_test.cpp)
target_link_libraries(ocr98_e2e_test PRIVATE e2e_support gtext_at GTest::gtest_main)
target_compile_definitions(ocr98_e2e_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_OCR98="$<TARGET_FILE:ocr98>")
add_dependencies(ocr98_e2e_test ocrat ocr98)
gtest_discover_tests(ocr98_e2e_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# The real window on a virtual X screen (tests/app_window_test.sh), with its
# helpers: a screenshot checker, a listener to the speaker's sound and the
# window manager's close button.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(shot_check ${CMAKE_CURRENT_LIST_DIR}/window/shot_check.cpp)
target_link_libraries(shot_check PRIVATE gtext_at e2e_support)
add_executable(tone_check ${CMAKE_CURRENT_LIST_DIR}/window/tone_check.cpp)
add_executable(x_close ${CMAKE_CURRENT_LIST_DIR}/window/x_close.cpp)
target_link_libraries(x_close PRIVATE PkgConfig::X11)
# X and SDL keep allocations until exit: leak reports there are not ours.
foreach(deliverable ocrat ocr98)
  add_test(NAME app_window_${deliverable} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/app_window_test.sh
           $<TARGET_FILE:${deliverable}> $<TARGET_FILE:shot_check> $<TARGET_FILE:tone_check> $<TARGET_FILE:x_close>)
  set_tests_properties(app_window_${deliverable} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0"
                       SKIP_RETURN_CODE 77 TIMEOUT 300)
endforeach()

# The pointer follows the hand in the window, on both machines, both dialects.
foreach(run "ocrat;2;ms" "ocrat;2;nec" "ocr98;1;nec" "ocr98;1;ms")
  list(GET run 0 deliverable)
  list(GET run 1 scale)
  list(GET run 2 dialect)
  add_test(NAME app_window_follow_${deliverable}_${dialect}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/window/follow_test.sh $<TARGET_FILE:${deliverable}> ${scale} ${dialect})
  set_tests_properties(app_window_follow_${deliverable}_${dialect} PROPERTIES
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 40)
endforeach()
