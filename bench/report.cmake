# The recognition report: handwriting fonts drawn with the pen of "TAL1" and
# read through the engine (FreeType renders the glyphs).
find_package(Freetype REQUIRED)
add_library(report_hand STATIC ${CMAKE_CURRENT_LIST_DIR}/report/hand.cpp)
target_include_directories(report_hand PUBLIC ${CMAKE_CURRENT_LIST_DIR}/report)
target_link_libraries(report_hand PUBLIC moji_at Freetype::Freetype)
add_executable(moji_report ${CMAKE_CURRENT_LIST_DIR}/report/report.cpp ${CMAKE_CURRENT_LIST_DIR}/report/plot.cpp
               ${CMAKE_CURRENT_LIST_DIR}/report/page.cpp)
target_link_libraries(moji_report PRIVATE report_hand gtext_at front)

# How well talm check finds planted wrong labels on the report's hands.
add_executable(moji_coach ${CMAKE_CURRENT_LIST_DIR}/report/coach.cpp ${CMAKE_SOURCE_DIR}/talm/check.cpp)
target_link_libraries(moji_coach PRIVATE report_hand)

# MNIST digits taught with talm teach and read unseen (bench/mnist.sh fetches
# them and runs it).
add_executable(mnist_report ${CMAKE_CURRENT_LIST_DIR}/report/mnist.cpp ${CMAKE_CURRENT_LIST_DIR}/report/plot.cpp
               ${CMAKE_CURRENT_LIST_DIR}/report/page.cpp)
target_include_directories(mnist_report PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report)
target_link_libraries(mnist_report PRIVATE report_hand gtext_at front PNG::PNG)
target_compile_definitions(mnist_report PRIVATE TALM_TALM="$<TARGET_FILE:talm>")
add_dependencies(mnist_report talm)
