# tests/web/engine_check: the page's engine against its plain loops, built by
# the web build (scripts/test.sh builds it) and run under Node by the test
# tree's web_engine_check.
add_executable(engine_check EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/engine_check.cpp)
target_include_directories(engine_check PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR})
target_link_libraries(engine_check PRIVATE moji_at)
set_target_properties(engine_check PROPERTIES OUTPUT_NAME engine_check${TALM_WEB_SUFFIX})
target_link_options(engine_check PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
