# The documents: every relative link and #anchor in README.md,
# CONTRIBUTING.md and docs/*.md leads somewhere, and the check finds broken
# ones in a tree planted with them.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME docs_links COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/docs/links_test.py ${CMAKE_SOURCE_DIR})
  add_test(NAME docs_links_catch COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/docs/links_catch_test.py
           ${CMAKE_CURRENT_LIST_DIR}/docs/links_test.py)
  set_tests_properties(docs_links docs_links_catch PROPERTIES TIMEOUT 60)
endif()
