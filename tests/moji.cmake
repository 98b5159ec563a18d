# The recognition engine: features read from the picture, the dictionary and
# its data file, the nearest entries behind the candidates, and the fast paths
# checked against the plain reading they stand for (the box scan, the probe
# walk, the search over the table).
foreach(part feature dict nearest fast)
  add_executable(moji_${part}_test ${CMAKE_CURRENT_LIST_DIR}/moji_${part}_test.cpp)
  target_link_libraries(moji_${part}_test PRIVATE moji_at GTest::gtest_main)
  gtest_discover_tests(moji_${part}_test TEST_PREFIX "moji." PROPERTIES TIMEOUT 120)
endforeach()

# Saving cut short at every size the new file passes through.
add_executable(moji_savecut_test ${CMAKE_CURRENT_LIST_DIR}/moji_savecut_test.cpp)
target_link_libraries(moji_savecut_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_savecut_test TEST_PREFIX "moji." PROPERTIES TIMEOUT 40)

# The area's bits turned into columns, in blocks and bit by bit.
add_executable(moji_transpose_test ${CMAKE_CURRENT_LIST_DIR}/moji_transpose_test.cpp)
target_link_libraries(moji_transpose_test PRIVATE moji_at GTest::gtest_main)
gtest_discover_tests(moji_transpose_test TEST_PREFIX "moji." PROPERTIES TIMEOUT 30)

# The same fast paths over the PC-9801's board.
add_executable(moji_fast98_test ${CMAKE_CURRENT_LIST_DIR}/moji_fast_test.cpp)
target_link_libraries(moji_fast98_test PRIVATE moji_98 GTest::gtest_main)
gtest_discover_tests(moji_fast98_test TEST_PREFIX "moji98." PROPERTIES TIMEOUT 120)

# The engine's tests again on each vector unit TALM_KERNEL names; on a
# processor without it the program stops with status 2, which skips them.
foreach(kernel plain sse2 avx2 avx512)
  foreach(part feature dict nearest fast)
    gtest_discover_tests(moji_${part}_test TEST_PREFIX "moji.${kernel}." PROPERTIES
                         ENVIRONMENT TALM_KERNEL=${kernel} SKIP_RETURN_CODE 2 TIMEOUT 120)
  endforeach()
endforeach()

# TALM_KERNEL refused, with one line and status 2, by every program.
add_test(NAME kernel_choice COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/kernel/choice_test.sh
         $<TARGET_FILE:talm> $<TARGET_FILE:ocrat> $<TARGET_FILE:ocr98>)
set_tests_properties(kernel_choice PROPERTIES TIMEOUT 60)
