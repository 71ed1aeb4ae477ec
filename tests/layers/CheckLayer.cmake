# Run by ctest: fails unless every header in HEADERS is out of reach for a source compiled with
# the include folders in INCLUDES. Each header is included alone and preprocessed, so the first one
# that resolves is named.
#   cmake -DCOMPILER=... -DINCLUDES=a;b -DHEADERS=x.h;y.h -DPROBE=file -P CheckLayer.cmake
set(flags "")
foreach(folder IN LISTS INCLUDES)
  list(APPEND flags "-I${folder}")
endforeach()

get_filename_component(probeName "${PROBE}" NAME)
set(reachable "")
foreach(header IN LISTS HEADERS)
  file(WRITE "${PROBE}" "#include \"${header}\"\n")
  execute_process(COMMAND "${COMPILER}" -E -x c++ ${flags} "${PROBE}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  # Out of reach only when the probe's own include fails (GCC and clang word it differently), not
  # when the header is found and something it includes is not.
  string(REPLACE "." "\\." pattern "${probeName}:1:[0-9]+: fatal error: '?${header}'?(: No such file| file not found)")
  if(result EQUAL 0 OR NOT errors MATCHES "${pattern}")
    list(APPEND reachable "${header}")
  endif()
endforeach()

list(LENGTH HEADERS checked)
if(reachable)
  list(JOIN reachable "\n  " named)
  message(FATAL_ERROR "This layer can include headers of layers it may not see:\n  ${named}")
endif()
message(STATUS "${checked} headers of other layers are out of reach")
