# The PC-9801 below the system: the GA-1024 board and GA library, the INT 33h
# driver, the keyboard with its key assignments, INT 29h, ports and speaker.
add_executable(ga_test ${CMAKE_CURRENT_LIST_DIR}/ga_test.cpp)
target_link_libraries(ga_test PRIVATE pc98 front e2e_support GTest::gtest_main)
gtest_discover_tests(ga_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

add_executable(pc98_devices_test ${CMAKE_CURRENT_LIST_DIR}/pc98_devices_test.cpp)
target_link_libraries(pc98_devices_test PRIVATE pc98 front GTest::gtest_main)
gtest_discover_tests(pc98_devices_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# A program on the bare machine, powered on as ocr98 is, run with scripts.
talm_program(board98 98 ${CMAKE_CURRENT_LIST_DIR}/board98/board98.cpp)
add_executable(board98_test ${CMAKE_CURRENT_LIST_DIR}/board98/board98_test.cpp)
target_link_libraries(board98_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(board98_test PRIVATE BOARD98="$<TARGET_FILE:board98>")
add_dependencies(board98_test board98)
gtest_discover_tests(board98_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
