# The PC/AT below the system: the BGI over the VGA picture, the BIOS keyboard,
# the pointer the INT 33h driver draws as it is saved, drawn again and put back.
foreach(test bgi_test pcat_devices_test pcat_pointer_test)
  add_executable(${test} ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp)
  target_link_libraries(${test} PRIVATE pcat GTest::gtest_main)
  gtest_discover_tests(${test} PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
endforeach()
