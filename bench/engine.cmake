# bench/engine_time: one character's reading timed on command, natively and
# (in the web build) in the page's engine under Node, for bench/web_engine.py.
add_executable(engine_time EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/engine_time.cpp)
target_link_libraries(engine_time PRIVATE moji_at)
if(TALM_WEB)
  set_target_properties(engine_time PROPERTIES OUTPUT_NAME engine_time${TALM_WEB_SUFFIX})
  target_link_options(engine_time PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
endif()
