# talm, the companion command, and recording in the window.
add_executable(xwd_same ${CMAKE_CURRENT_LIST_DIR}/xwd_same.cpp)
target_include_directories(xwd_same PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(xwd_same PRIVATE PNG::PNG)

# X and SDL keep allocations until exit: leak reports there are not ours.
foreach(prog ocrat ocr98)
  add_test(NAME record_window_${prog} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/record_window_test.sh $<TARGET_FILE:${prog}> $<TARGET_FILE:xwd_same>)
  set_tests_properties(record_window_${prog} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()

add_executable(talm_test ${CMAKE_CURRENT_LIST_DIR}/talm_test.cpp)
target_link_libraries(talm_test PRIVATE e2e_support moji_at gtext_at GTest::gtest_main)
target_compile_definitions(talm_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_TALM="$<TARGET_FILE:talm>")
add_dependencies(talm_test ocrat talm)
gtest_discover_tests(talm_test TEST_PREFIX "talm." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)

add_executable(record_test ${CMAKE_CURRENT_LIST_DIR}/record_test.cpp)
target_link_libraries(record_test PRIVATE e2e_support front GTest::gtest_main)
gtest_discover_tests(record_test TEST_PREFIX "talm.")

# The engine's nearest-entries search behind the candidates.
add_executable(moji_nearest_test ${CMAKE_CURRENT_LIST_DIR}/moji_nearest_test.cpp)
target_link_libraries(moji_nearest_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_nearest_test TEST_PREFIX "moji.")

# The page's "Load chrdata.tal", built natively.
add_executable(web_datafile_test ${CMAKE_CURRENT_LIST_DIR}/web_datafile_test.cpp ${CMAKE_SOURCE_DIR}/web/datafile.cpp
               ${CMAKE_SOURCE_DIR}/talm/datafile.cpp)
target_include_directories(web_datafile_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(web_datafile_test PRIVATE e2e_support moji_at GTest::gtest_main)
gtest_discover_tests(web_datafile_test)
