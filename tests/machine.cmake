# The machine below the system: DOS, the PC/AT's devices, PLIO and MOUSELIB,
# the front ends and the echo program's end-to-end runs.
add_executable(dos_test ${CMAKE_CURRENT_LIST_DIR}/dos_test.cpp)
target_link_libraries(dos_test PRIVATE dos GTest::gtest_main)
gtest_discover_tests(dos_test)

add_executable(pcat_devices_test ${CMAKE_CURRENT_LIST_DIR}/pcat_devices_test.cpp)
target_link_libraries(pcat_devices_test PRIVATE pcat GTest::gtest_main)
gtest_discover_tests(pcat_devices_test)

add_executable(platform_test ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp)
target_link_libraries(platform_test PRIVATE platform_at GTest::gtest_main)
gtest_discover_tests(platform_test)

# The echo program: graphics, the font and the event layer, nothing more.
add_executable(echo_events ${CMAKE_CURRENT_LIST_DIR}/echo/echo.cpp ${CMAKE_SOURCE_DIR}/machine/pcat/boot.cpp)
target_include_directories(echo_events PRIVATE ${CMAKE_SOURCE_DIR}/environ ${CMAKE_SOURCE_DIR}/gtext)
target_link_libraries(echo_events PRIVATE environ_at front)

add_executable(front_test ${CMAKE_CURRENT_LIST_DIR}/front_test.cpp)
target_link_libraries(front_test PRIVATE front GTest::gtest_main)
gtest_discover_tests(front_test)

add_executable(echo_test ${CMAKE_CURRENT_LIST_DIR}/echo/echo_test.cpp)
target_link_libraries(echo_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(echo_test PRIVATE ECHO_EVENTS="$<TARGET_FILE:echo_events>")
add_dependencies(echo_test echo_events)
gtest_discover_tests(echo_test PROPERTIES TIMEOUT 120)

# X and SDL keep allocations until exit: leak reports there are not ours.
add_test(NAME echo_window COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/echo/window_test.sh $<TARGET_FILE:echo_events>)
set_tests_properties(echo_window PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 120)

add_executable(front_input_test ${CMAKE_CURRENT_LIST_DIR}/front_input_test.cpp)
target_link_libraries(front_input_test PRIVATE front GTest::gtest_main)
gtest_discover_tests(front_input_test)
