# Builds each core probe of CoreRefuses.cpp; every one must fail, the last two with our own
# error (the short form finds no header at all).
foreach(probe short widgets gui)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target core_refuses_${probe}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(FATAL_ERROR "core code built with a Qt ${probe} header")
  endif()
  if(NOT probe STREQUAL "short" AND NOT output MATCHES "Core code builds without Qt")
    message(FATAL_ERROR "core_refuses_${probe} failed for another reason:\n${output}")
  endif()
  if(probe STREQUAL "short" AND NOT output MATCHES "QPushButton: No such file")
    message(FATAL_ERROR "core_refuses_short failed for another reason:\n${output}")
  endif()
endforeach()
