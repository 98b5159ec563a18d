# The recognition engine's hot paths: one character's features, a full
# table's matching, and a line read into text.
add_executable(moji_bench ${CMAKE_CURRENT_LIST_DIR}/moji.cpp)
target_link_libraries(moji_bench PRIVATE moji_at benchmark::benchmark)
