add_executable(bgi_test ${CMAKE_CURRENT_LIST_DIR}/bgi_test.cpp)
target_link_libraries(bgi_test PRIVATE pcat GTest::gtest_main)
gtest_discover_tests(bgi_test)
