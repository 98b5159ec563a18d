# The raster both machines draw through: the line trace with its clip and the
# flood fill over a plane.
add_executable(raster_test ${CMAKE_CURRENT_LIST_DIR}/raster_test.cpp)
target_include_directories(raster_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(raster_test PRIVATE GTest::gtest_main)
gtest_discover_tests(raster_test PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
