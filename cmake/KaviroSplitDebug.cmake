# Windows programs keep their debug information in a file beside them (NAME.exe.debug), linked by
# name so that gdb and addr2line still find it. Kept inside, the DWARF sections are image sections
# of 50 to 70 MB per program, and Wine reads a program's sections whole when it starts it (their
# file alignment is below a page): 0.5 to 2 s added to every start of a test program or Kaviro.exe.
# Included before the first program is declared: every add_executable of the build then adds the
# split to its program's link step (a post-build step must be added where the target is made).
function(add_executable name)
  _add_executable(${name} ${ARGN})
  if("IMPORTED" IN_LIST ARGN OR "ALIAS" IN_LIST ARGN)
    return()
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${name}> $<TARGET_FILE:${name}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${name}>.debug
            $<TARGET_FILE:${name}>
    VERBATIM)
endfunction()
