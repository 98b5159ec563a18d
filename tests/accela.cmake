# ocr98's platform modules (ACCELA, GAMOUSE, PLIO) over the PC-9801.
add_executable(accela_test ${CMAKE_CURRENT_LIST_DIR}/accela_test.cpp)
target_link_libraries(accela_test PRIVATE platform_98 GTest::gtest_main)
gtest_discover_tests(accela_test)
