# What a person relies on at the edges of a run: ocrat started through PATH,
# ended by signals and by scripts that stop anywhere, saving onto files it may
# not change; and the random soak.
add_executable(app_ends_test ${CMAKE_CURRENT_LIST_DIR}/app_ends_test.cpp)
target_link_libraries(app_ends_test PRIVATE e2e_support GTest::gtest_main)
target_compile_definitions(app_ends_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>")
add_dependencies(app_ends_test ocrat)
gtest_discover_tests(app_ends_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
