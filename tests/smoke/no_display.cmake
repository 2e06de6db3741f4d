# Runs the editor with no display at all and checks that it fails with one
# line that says what is missing and how to run it, instead of aborting.
#   cmake -DPROGRAM=path/to/praxolin -P no_display.cmake
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          ${PROGRAM} ignored.lnz
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 30)
if(NOT result STREQUAL "1")
  message(FATAL_ERROR "expected exit status 1, got '${result}'; standard error:\n${error}")
endif()
if(NOT error MATCHES "^praxolin: no display[^\n]*xvfb-run[^\n]*\n$")
  message(FATAL_ERROR "expected one line naming the missing display and xvfb-run, got:\n${error}")
endif()
if(NOT output STREQUAL "")
  message(FATAL_ERROR "expected nothing on standard output, got:\n${output}")
endif()
