# The PC/AT below the system: the BGI over the VGA picture, the INT 33h
# driver with the pointer it draws, the BIOS keyboard.
add_executable(bgi_test ${CMAKE_CURRENT_LIST_DIR}/bgi_test.cpp)
target_link_libraries(bgi_test PRIVATE pcat GTest::gtest_main)
gtest_discover_tests(bgi_test)

add_executable(pcat_devices_test ${CMAKE_CURRENT_LIST_DIR}/pcat_devices_test.cpp)
target_link_libraries(pcat_devices_test PRIVATE pcat GTest::gtest_main)
gtest_discover_tests(pcat_devices_test)

# The PC/AT driver's pointer as it is saved, drawn again and put back.
add_executable(pcat_pointer_test ${CMAKE_CURRENT_LIST_DIR}/pcat_pointer_test.cpp)
target_link_libraries(pcat_pointer_test PRIVATE pcat GTest::gtest_main)
gtest_discover_tests(pcat_pointer_test)
