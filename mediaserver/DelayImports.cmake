# Makes a delay-load import library for one system DLL from the toolchain's import library: every
# function the import library names, imported through the DLL's delay-load table, so that the DLL
# is loaded with the first call of one of them and not when the program starts.
#   cmake -DNM=... -DDLLTOOL=... [-DLLD=ON] -DIMPORT_LIB=libuser32.a -DDLL=user32.dll -DOUT=lib.a -P DelayImports.cmake
execute_process(COMMAND ${NM} -g ${IMPORT_LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not read ${IMPORT_LIB}")
endif()
string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" entries "${symbols}")
list(TRANSFORM entries REPLACE " I __imp_" "")
list(REMOVE_DUPLICATES entries)
list(LENGTH entries count)
if(count EQUAL 0)
  message(FATAL_ERROR "no functions in ${IMPORT_LIB}")
endif()
list(JOIN entries "\n" names)
set(def "${OUT}.def")
file(WRITE ${def} "LIBRARY ${DLL}\nEXPORTS\n${names}\n")
if(LLD)
  # An import library of lld's own kind; lld makes the delay-load tables from it.
  execute_process(COMMAND ${DLLTOOL} -m i386:x86-64 -d ${def} -D ${DLL} -l ${OUT}
                  RESULT_VARIABLE failed)
else()
  execute_process(COMMAND ${DLLTOOL} --input-def ${def} --dllname ${DLL} --output-delaylib ${OUT}
                  RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "${DLLTOOL} could not make ${OUT}")
endif()
