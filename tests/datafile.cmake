# The data file shared: two writers at once (both machines, talm remove), the
# writers' lock, a full table, a disk that cannot tell about the file, what dead
# saves leave behind.
add_library(stat_eio SHARED ${CMAKE_CURRENT_LIST_DIR}/support/stat_eio.cpp)
target_link_libraries(stat_eio PRIVATE dl)

add_executable(datafile_e2e_test ${CMAKE_CURRENT_LIST_DIR}/datafile_e2e_test.cpp)
target_link_libraries(datafile_e2e_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(datafile_e2e_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>" TALM_OCR98="$<TARGET_FILE:ocr98>"
                           TALM_TALM="$<TARGET_FILE:talm>" TALM_STAT_EIO="$<TARGET_FILE:stat_eio>")
add_dependencies(datafile_e2e_test ocrat ocr98 talm stat_eio)
gtest_discover_tests(datafile_e2e_test TEST_PREFIX "datafile." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
