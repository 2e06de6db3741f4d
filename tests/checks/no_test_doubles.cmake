# Fails when a shipped binary carries anything of the layer's testing library:
# its scripted desktop services, its recording presentation space or its
# window accessors. Run as cmake -DBINARIES=<file;file...> -P <this file>.
set(markers ScriptedDesktopServices RecordingPresentationSpace "pmtest::")
foreach(binary IN LISTS BINARIES)
  execute_process(COMMAND nm -C --defined-only ${binary} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed
                  ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "nm could not read ${binary}: ${errors}")
  endif()
  # An empty symbol table proves nothing: the binary was stripped.
  if(symbols STREQUAL "")
    message(FATAL_ERROR "${binary} has no symbols to check")
  endif()
  foreach(marker IN LISTS markers)
    string(FIND "${symbols}" "${marker}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${binary} carries test code: ${marker}")
    endif()
  endforeach()
  message(STATUS "${binary}: no test code")
endforeach()
