# Core code links Qt Core at most, and no Qt Widgets or Gui header compiles in it. Qt Core's
# include root also reaches <QtWidgets/...> and <QtGui/...>, so a core target finds headers of
# ours first that stop those with an error (cmake/core-only); the short forms (<QPushButton>)
# find no folder at all.
function(varnel_core_only target)
  target_include_directories(${target} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/core-only)
endfunction()

function(varnel_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core)
  varnel_core_only(${name})
endfunction()

function(varnel_widgets_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
endfunction()

# One GoogleTest executable per test program. varnel_core_test: core code only, inside a
# QCoreApplication; varnel_test: windows too, inside a QApplication on the offscreen platform.
# RUNNER, when given, starts the program, for its discovery and each of its tests.
function(varnel_test_program name support)
  cmake_parse_arguments(T "" "RUNNER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_RUNNER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${T_RUNNER})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${support} GTest::gtest Qt6::Test)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "VARNEL_DIST_DIR=${VARNEL_DIST_DIR}" LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()

function(varnel_test name)
  varnel_test_program(${name} varnel_test_support ${ARGN})
endfunction()

function(varnel_core_test name)
  varnel_test_program(${name} varnel_test_support_core ${ARGN})
  varnel_core_only(${name})
endfunction()
