# The recognition report: handwriting fonts drawn with the pen of "TAL1" and
# read through the engine (FreeType renders the glyphs).
find_package(Freetype REQUIRED)
add_library(report_hand STATIC ${CMAKE_CURRENT_LIST_DIR}/report/hand.cpp)
target_include_directories(report_hand PUBLIC ${CMAKE_CURRENT_LIST_DIR}/report)
target_link_libraries(report_hand PUBLIC moji_at Freetype::Freetype)
add_executable(moji_report ${CMAKE_CURRENT_LIST_DIR}/report/report.cpp ${CMAKE_CURRENT_LIST_DIR}/report/plot.cpp)
target_link_libraries(moji_report PRIVATE report_hand gtext_at front)
