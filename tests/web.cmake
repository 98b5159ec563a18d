# The web pages in headless Chromium, beside the native machine: the web build
# is out/web/ (scripts/test.sh makes it when Emscripten is there); without it,
# or without Chromium, the tests are skipped.
find_program(TALM_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TALM_WEB_PYTHON)
  find_program(TALM_WEB_PYTHON python3)
endif()
set(talm_web_dir ${CMAKE_SOURCE_DIR}/out/web)
foreach(machine ocrat ocr98)
  foreach(case start locked teach sound break bad_input load fit touch tabs zoom pad smooth layout)
    add_test(NAME web_${machine}_${case}
             COMMAND ${TALM_WEB_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/web/web_test.py ${case} ${talm_web_dir} ${machine}
                     $<TARGET_FILE:${machine}>)
    # The native program runs under the sanitizers; the browser is not ours.
    # Two tabs take 40 s on two loaded cores, every other case under 16 s.
    set(timeout 60)
    if(case STREQUAL "tabs")
      set(timeout 180)
    endif()
    set_tests_properties(web_${machine}_${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout}
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endforeach()

# The page's engine, with and without WebAssembly SIMD, against its plain
# loops, under Node (scripts/test.sh builds it beside out/web/).
foreach(build IN ITEMS "build-web/engine_check" "build-web-plain/engine_check-plain")
  get_filename_component(name ${build} NAME)
  add_test(NAME web_${name} COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/web/engine_check.sh ${CMAKE_SOURCE_DIR}/${build}.js)
  set_tests_properties(web_${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endforeach()

# scripts/web.sh --serve on a port in use: one line, status 1, nothing built.
if(TALM_WEB_PYTHON)
  add_test(NAME web_serve_port_in_use COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/web/serve_busy_test.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(web_serve_port_in_use PROPERTIES TIMEOUT 60)
endif()
