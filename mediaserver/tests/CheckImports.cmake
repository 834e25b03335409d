# Qiro_S.exe starts with kernel32 and the C library alone: user32 and gdi32 come with the first
# clip's window through the delay-load table (a server that only answers PING starts in about
# half the time under Wine). Fails when either is in the import table, as it is when a call is
# linked past the delay-load libraries.
#   cmake -DOBJDUMP=... -DPROGRAM=Qiro_S.exe -P CheckImports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imported "${headers}")
message(STATUS "imported at start: ${imported}")
foreach(dll USER32 GDI32 SHELL32 OLE32)
  string(TOUPPER "${imported}" upper)
  if(upper MATCHES "${dll}\\.DLL")
    message(FATAL_ERROR "${PROGRAM} imports ${dll}.dll when it starts")
  endif()
endforeach()
