# The recognition report (bench/report) against ocrat's own "Match".
if(TALM_BENCH)
  add_executable(report_e2e_test ${CMAKE_CURRENT_LIST_DIR}/report_e2e_test.cpp)
  target_link_libraries(report_e2e_test PRIVATE report_hand e2e_support gtext_at GTest::gtest_main)
  target_compile_definitions(report_e2e_test PRIVATE TALM_OCRAT="$<TARGET_FILE:ocrat>"
                             TALM_REPORT="$<TARGET_FILE:moji_report>")
  add_dependencies(report_e2e_test ocrat moji_report)
  gtest_discover_tests(report_e2e_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT ${TALM_UNIT_TIMEOUT})
endif()

# The MNIST report (bench/report/mnist.cpp) on the digits kept in tests/mnist,
# against the real talm.
if(TALM_BENCH)
  add_executable(mnist_report_test ${CMAKE_CURRENT_LIST_DIR}/mnist_report_test.cpp)
  target_link_libraries(mnist_report_test PRIVATE e2e_support GTest::gtest_main)
  target_compile_definitions(mnist_report_test PRIVATE TALM_MNIST_REPORT="$<TARGET_FILE:mnist_report>"
                             TALM_TALM="$<TARGET_FILE:talm>" TALM_KEPT="${CMAKE_CURRENT_LIST_DIR}/mnist")
  add_dependencies(mnist_report_test mnist_report talm)
  gtest_discover_tests(mnist_report_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 30)
endif()
