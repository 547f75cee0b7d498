# A core library links Qt Core at most. Its include directories carry no Qt Widgets headers,
# so including one from core code fails to build.
function(varnel_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core)
endfunction()

function(varnel_widgets_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
endfunction()

# One GoogleTest executable per test folder; TestMain puts GUI tests on the offscreen platform.
function(varnel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} varnel_test_support GTest::gtest Qt6::Test)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "VARNEL_DIST_DIR=${VARNEL_DIST_DIR}" LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()
