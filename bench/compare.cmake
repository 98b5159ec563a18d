# bench/compare: Talm beside Zinnia (Debian's libzinnia-dev and zinnia-utils)
# on the same 36 characters, whose model zinnia_learn trains at build time.
# Only when Zinnia is installed, and only on demand:
#   cmake --build DIR --target compare
pkg_check_modules(ZINNIA IMPORTED_TARGET zinnia)
find_program(ZINNIA_LEARN zinnia_learn)
if(ZINNIA_FOUND AND ZINNIA_LEARN)
  add_executable(compare_train EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/compare_train.cpp)
  set(compare_model ${CMAKE_CURRENT_BINARY_DIR}/compare.model)
  add_custom_command(OUTPUT ${compare_model}
    COMMAND compare_train ${CMAKE_CURRENT_BINARY_DIR}/compare.train
    COMMAND ${ZINNIA_LEARN} ${CMAKE_CURRENT_BINARY_DIR}/compare.train ${compare_model}
    DEPENDS compare_train
    COMMENT "Training Zinnia's model of the 36 characters")
  add_custom_target(compare_model DEPENDS ${compare_model})
  add_executable(compare EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/compare.cpp ${CMAKE_CURRENT_LIST_DIR}/interleave.cpp
    ${CMAKE_CURRENT_LIST_DIR}/floor.cpp)
  add_dependencies(compare compare_model)
  target_compile_definitions(compare PRIVATE ZINNIA_MODEL="${compare_model}")
  target_link_libraries(compare PRIVATE moji_at PkgConfig::ZINNIA benchmark::benchmark)
endif()
