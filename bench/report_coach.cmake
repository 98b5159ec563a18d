# How well talm check finds planted wrong labels on the report's hands.
if(TARGET report_hand)
  add_executable(moji_coach ${CMAKE_CURRENT_LIST_DIR}/report/coach.cpp ${CMAKE_SOURCE_DIR}/talm/check.cpp)
  target_link_libraries(moji_coach PRIVATE report_hand)
endif()
