# The platform modules: PLIO and MOUSELIB over the PC/AT; ACCELA, GAMOUSE and
# PLIO over the PC-9801.
add_executable(platform_test ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp)
target_link_libraries(platform_test PRIVATE platform_at GTest::gtest_main)
gtest_discover_tests(platform_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

add_executable(accela_test ${CMAKE_CURRENT_LIST_DIR}/accela_test.cpp)
target_link_libraries(accela_test PRIVATE platform_98 GTest::gtest_main)
gtest_discover_tests(accela_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})

# GAinit is wrapped at the link so the test sees the GA modes asked for.
add_executable(pc98_platform_test ${CMAKE_CURRENT_LIST_DIR}/pc98_platform_test.cpp)
target_link_libraries(pc98_platform_test PRIVATE platform_98 GTest::gtest_main)
target_link_options(pc98_platform_test PRIVATE -Wl,--wrap=_Z6GAiniti)
gtest_discover_tests(pc98_platform_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
