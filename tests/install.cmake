# Talm installed: the tree cmake --install makes, the programs run from a
# read-only prefix keeping the user's data in the user's folder, the manual
# pages, the Debian package with lintian, the icons made from the programs.
add_test(NAME install_tree COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install/installed_test.sh ${CMAKE_BINARY_DIR})
add_test(NAME install_deb COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install/deb_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
add_test(NAME install_icons COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/install/icons_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_tree install_icons PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 30)
set_tests_properties(install_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

add_executable(home_test ${CMAKE_CURRENT_LIST_DIR}/home_test.cpp)
target_link_libraries(home_test PRIVATE dos GTest::gtest_main)
gtest_discover_tests(home_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
