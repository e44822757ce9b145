# velmor_add_test(NAME <name> SOURCES <files...> [LIBS <libs...>] [WIDGETS])
# One GoogleTest executable, registered test by test with CTest. WIDGETS runs it on the
# offscreen platform and links the window library.
function(velmor_add_test)
  cmake_parse_arguments(T "WIDGETS" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE velmor_test_support GTest::gtest ${T_LIBS})
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE velmor_ui velmor_test_main_gui Qt6::Test)
    set(env "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${T_NAME} PRIVATE velmor_core velmor_test_main_core)
    set(env "")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
