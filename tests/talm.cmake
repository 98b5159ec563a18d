# talm, the companion command.
add_executable(talm_test ${CMAKE_CURRENT_LIST_DIR}/talm_test.cpp)
target_link_libraries(talm_test PRIVATE e2e_support moji_at gtext_at GTest::gtest_main)
target_compile_definitions(talm_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_TALM="$<TARGET_FILE:talm>")
add_dependencies(talm_test ocrat talm)
gtest_discover_tests(talm_test TEST_PREFIX "talm." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)

# The page's "Load chrdata.tal", built natively.
add_executable(web_datafile_test ${CMAKE_CURRENT_LIST_DIR}/web_datafile_test.cpp ${CMAKE_SOURCE_DIR}/web/datafile.cpp
               ${CMAKE_SOURCE_DIR}/talm/datafile.cpp)
target_include_directories(web_datafile_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(web_datafile_test PRIVATE e2e_support moji_at GTest::gtest_main)
gtest_discover_tests(web_datafile_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
