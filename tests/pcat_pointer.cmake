# The PC/AT driver's pointer as it is saved, drawn again and put back.
add_executable(pcat_pointer_test ${CMAKE_CURRENT_LIST_DIR}/pcat_pointer_test.cpp)
target_link_libraries(pcat_pointer_test PRIVATE pcat GTest::gtest_main)
gtest_discover_tests(pcat_pointer_test)
