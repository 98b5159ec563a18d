# What both machines share: DOS, the front ends (replay, window, recorder),
# the start, and the echo program's end-to-end runs.
add_executable(dos_test ${CMAKE_CURRENT_LIST_DIR}/dos_test.cpp)
target_link_libraries(dos_test PRIVATE dos GTest::gtest_main)
gtest_discover_tests(dos_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# The echo program: graphics, the font and the event layer, nothing more.
talm_program(echo_events at ${CMAKE_CURRENT_LIST_DIR}/echo/echo.cpp)
target_include_directories(echo_events PRIVATE ${CMAKE_SOURCE_DIR}/environ ${CMAKE_SOURCE_DIR}/gtext)
target_link_libraries(echo_events PRIVATE environ_at)

add_executable(front_test ${CMAKE_CURRENT_LIST_DIR}/front_test.cpp)
target_link_libraries(front_test PRIVATE front GTest::gtest_main)
gtest_discover_tests(front_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

add_executable(echo_test ${CMAKE_CURRENT_LIST_DIR}/echo/echo_test.cpp)
target_link_libraries(echo_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(echo_test PRIVATE ECHO_EVENTS="$<TARGET_FILE:echo_events>")
add_dependencies(echo_test echo_events)
gtest_discover_tests(echo_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# X and SDL keep allocations until exit: leak reports there are not ours.
add_test(NAME echo_window COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/echo/window_test.sh $<TARGET_FILE:echo_events>)
set_tests_properties(echo_window PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 15)

add_executable(front_input_test ${CMAKE_CURRENT_LIST_DIR}/front_input_test.cpp)
target_link_libraries(front_input_test PRIVATE front pcat pc98 GTest::gtest_main)
gtest_discover_tests(front_input_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# The machine's start, seen by a small program on each machine.
talm_program(start_probe_at at ${CMAKE_CURRENT_LIST_DIR}/start/probe.cpp)
talm_program(start_probe_98 98 ${CMAKE_CURRENT_LIST_DIR}/start/probe.cpp)
add_executable(start_test ${CMAKE_CURRENT_LIST_DIR}/start/start_test.cpp)
target_link_libraries(start_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(start_test PRIVATE START_PROBE_AT="$<TARGET_FILE:start_probe_at>"
                           START_PROBE_98="$<TARGET_FILE:start_probe_98>")
add_dependencies(start_test start_probe_at start_probe_98)
gtest_discover_tests(start_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# Recording in the window, replayed to the same screens.
add_executable(xwd_same ${CMAKE_CURRENT_LIST_DIR}/xwd_same.cpp)
target_include_directories(xwd_same PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(xwd_same PRIVATE PNG::PNG)

# X and SDL keep allocations until exit: leak reports there are not ours.
foreach(prog ocrat ocr98)
  add_test(NAME record_window_${prog} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/record_window_test.sh $<TARGET_FILE:${prog}> $<TARGET_FILE:xwd_same>)
  set_tests_properties(record_window_${prog} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" SKIP_RETURN_CODE 77 TIMEOUT 30)
endforeach()

add_executable(record_test ${CMAKE_CURRENT_LIST_DIR}/record_test.cpp)
target_link_libraries(record_test PRIVATE e2e_support front GTest::gtest_main)
gtest_discover_tests(record_test TEST_PREFIX "talm." PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
