# The GA library's costs: reading the screen pixel by pixel, lines, fills.
add_executable(ga_bench ${CMAKE_CURRENT_LIST_DIR}/ga.cpp)
target_link_libraries(ga_bench PRIVATE pc98 benchmark::benchmark)
