# The page as an installable app: kept by its service worker, reloaded with
# the network cut, replaced by a new build (tests/web/offline_test.py).
foreach(machine ocrat ocr98)
  if(TARGET ${machine})
    add_test(NAME web_${machine}_offline
             COMMAND ${TALM_WEB_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/offline_test.py ${CMAKE_SOURCE_DIR}/out/web ${machine}
                     $<TARGET_FILE:${machine}>)
    set_tests_properties(web_${machine}_offline PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endforeach()
