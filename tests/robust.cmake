# What a person relies on at the edges of a run: ocrat and ocr98 started through PATH,
# ended by signals and by scripts that stop anywhere, saving onto files it may
# not change; and the random soak.
add_executable(app_ends_test ${CMAKE_CURRENT_LIST_DIR}/app_ends_test.cpp)
target_link_libraries(app_ends_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(app_ends_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_OCR98="$<TARGET_FILE:ocr98>")
add_dependencies(app_ends_test ocrat ocr98)
gtest_discover_tests(app_ends_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# ocrat and ocr98 with the soak's observer between the machine and its front
# end: the program's main is compiled as talm_watched_main, and the observer's
# talm_main joins the machine before it calls that.
foreach(machine at 98)
  set(deliverable ocr${machine})
  add_executable(${deliverable}_watched ${CMAKE_SOURCE_DIR}/app/ocrmain.cpp ${CMAKE_CURRENT_LIST_DIR}/soak/watch.cpp)
  target_compile_definitions(${deliverable}_watched PRIVATE main=talm_watched_main)
  target_link_libraries(${deliverable}_watched PRIVATE app_${machine} start_${machine})
endforeach()

# The random soak, a few thousand steps; tests/soak/soak.py runs longer ones.
# A second program replays each session at once onto the same data file.
add_test(NAME soak_ocrat COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/soak/soak.py
         --watched $<TARGET_FILE:ocrat_watched> --twin $<TARGET_FILE:ocrat> --partner $<TARGET_FILE:ocrat_watched>
         --seed 7 --steps 2500 --runs 2)
set_tests_properties(soak_ocrat PROPERTIES TIMEOUT 90)

# X and SDL keep allocations until exit: leak reports there are not ours.
add_test(NAME app_window_signals COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/app_window_signals_test.sh $<TARGET_FILE:ocrat>)
set_tests_properties(app_window_signals PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 15)
add_test(NAME app98_window_signals
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/app_window_signals_test.sh $<TARGET_FILE:ocr98> ocr98)
set_tests_properties(app98_window_signals PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 15)

# The same soak on ocr98: its boards stand where ocrat's do, on a 1024 by 768
# screen.
add_test(NAME soak_ocr98 COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/soak/soak.py --machine ocr98
         --watched $<TARGET_FILE:ocr98_watched> --twin $<TARGET_FILE:ocr98> --partner $<TARGET_FILE:ocr98_watched>
         --seed 8 --steps 2500 --runs 2)
set_tests_properties(soak_ocr98 PROPERTIES TIMEOUT 90)
