# Tests: GoogleTest in both builds. Natively a program's test cases run in groups (of one
# suite, kind and speed), each group one ctest test; in the windows build every test program is
# one ctest test, run through Wine.
enable_testing()
if(WIN32)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  set(KAVIRO_GTEST gtest gmock)
  set(KAVIRO_GTEST_MAIN gtest_main)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run CACHE FILEPATH "" FORCE)
  # ctest's resources for the windows tests (the test preset names this file): Wine sessions side
  # by side, each with its own prefix, Wine server and X server (tools/wine-slot). A test holds one
  # for its whole run. Two for each processor: ctest's -j says how many run at once (tools/test
  # runs one a job, or KAVIRO_WINE_SESSIONS).
  cmake_host_system_information(RESULT _sessions QUERY NUMBER_OF_LOGICAL_CORES)
  math(EXPR _sessions "${_sessions} * 2")
  set(_slots "")
  foreach(_slot RANGE 1 ${_sessions})
    list(APPEND _slots "{\"id\": \"${_slot}\", \"slots\": 1}")
  endforeach()
  list(JOIN _slots ", " _slots)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-sessions.json @ONLY CONTENT
       "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"wine\": [@_slots@]}]}\n")
else()
  find_package(GTest REQUIRED)
  set(KAVIRO_GTEST GTest::gtest GTest::gmock)
  set(KAVIRO_GTEST_MAIN GTest::gtest_main)
endif()

# The checkout's and the corpus's paths for the tests (tests/support/TestPaths.h).
if(NOT KAVIRO_FUZZ AND NOT KAVIRO_BENCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/kaviro_test_paths.cpp @ONLY CONTENT [[
const char* kaviroTestSourceDir() { return "@CMAKE_SOURCE_DIR@"; }
const char* kaviroTestCorpusDir() { return "@KAVIRO_CORPUS_DIR@"; }
const char* kaviroTestBuildDir() { return "@CMAKE_BINARY_DIR@"; }
]])
  add_library(kv_test_paths STATIC ${CMAKE_BINARY_DIR}/kaviro_test_paths.cpp
                                   ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.cpp)
  target_compile_options(kv_test_paths INTERFACE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/TestPaths.h")
endif()

# kaviro_test_path_definition(OUT NAME PATH [WIDE|HOST]): in OUT, a compile definition of NAME as
# the path PATH under the build folder (a generator expression such as $<TARGET_FILE:kvtool> too),
# answered at run time by tests/support/TestPaths.h: with the path itself on the command line a
# test's objects would differ from checkout to checkout and never be shared by ccache. Under Wine
# the path starts with the drive Z:, but with HOST (the path as the host's programs name it).
# WIDE: a wide string (const wchar_t*), else const char*.
function(kaviro_test_path_definition out name path)
  cmake_parse_arguments(P "WIDE;HOST" "" "" ${ARGN})
  set(relative "$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>")
  if(P_HOST)
    set(${out} "${name}=kaviroTestHostPath(\"${relative}\")" PARENT_SCOPE)
  elseif(P_WIDE)
    set(${out} "${name}=kaviroTestBuildPathW(L\"${relative}\")" PARENT_SCOPE)
  else()
    set(${out} "${name}=kaviroTestBuildPath(\"${relative}\")" PARENT_SCOPE)
  endif()
endfunction()

# kaviro_test_path(TARGET NAME PATH [WIDE]): that definition on a test program.
function(kaviro_test_path target name path)
  kaviro_test_path_definition(definition ${name} ${path} ${ARGN})
  target_compile_definitions(${target} PRIVATE "${definition}")
endfunction()

# kaviro_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [MAIN] [HTTP_SERVER] [TIMEOUT s] [LABELS l...])
#   MAIN: the program has its own main(); otherwise gtest_main is linked.
#   HTTP_SERVER: the program runs under tests/support/http/test_server.py, which starts and stops
#   the HTTP servers on 127.0.0.1 that its tests ask for (tests/support/HttpTestServer.h).
#   LABELS: ctest labels for every test of the program. Besides, natively a test case named
#   *Corpus* gets the label `corpus` (it reads the development corpus) and one named *Peer*
#   the label `peer` (it runs a peer tool), and groups keep those kinds apart; under Wine
#   every test program gets `wine`.
#   SLOW: regular expressions; the test cases they match get the label `slow` (natively), in
#   groups of their own.
#   `tools/test --quick` leaves out the labels corpus, wine and slow.
function(kaviro_add_test name)
  if(KAVIRO_FUZZ OR KAVIRO_BENCH)
    return()  # those builds make only their own programs
  endif()
  cmake_parse_arguments(T "MAIN;HTTP_SERVER" "TIMEOUT" "SOURCES;LIBS;LABELS;SLOW" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(KAVIRO_UNITY_TESTS GREATER 1)
    # Test files spend most of their compile time parsing the same headers (GoogleTest, the
    # standard library, the layer's own); compiled a few to a unit they parse them once.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVIRO_UNITY_TESTS})
    # A fixture in a file's anonymous namespace is still local to the unit; the compiler only
    # sees that the test class deriving from it was written in an included file.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  else()
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND NOT KAVIRO_SANITIZE AND NOT KAVIRO_TSAN)
    # A test program's own files are optimised for debugging with line tables only: a third of
    # the compile time of -O2 -g (mostly GoogleTest's templates), and of a cold windows build
    # the test files are two thirds. The code they test is built in its libraries with the
    # build's own flags, so it runs as shipped.
    target_compile_options(${name} PRIVATE -Og -g1)
  elseif(KAVIRO_SANITIZE)
    # The sanitized build optimises the code under test (KaviroOptions.cmake), not the tests.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${KAVIRO_GTEST} kv_test_paths)
  if(NOT T_MAIN)
    target_link_libraries(${name} PRIVATE ${KAVIRO_GTEST_MAIN})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(KAVIRO_SANITIZE OR KAVIRO_TSAN)
    # The time limits are set for the optimised build; the sanitizers run the same work about
    # three times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
  endif()
  kaviro_wine_sessions_at_end()
  if(WIN32 AND T_HTTP_SERVER)
    add_test(NAME ${name} COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/support/http/test_server.py run --
             ${CMAKE_SOURCE_DIR}/tools/wine-run $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "wine;${T_LABELS}")
  elseif(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set(_labels wine ${T_LABELS})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${_labels}")
  else()
    # The cases run in groups, one process each (cmake/KaviroTestGroups.cmake): the program's
    # cases are listed once it is built (again when it, its settings here or the grouping
    # change), and ctest reads the groups from the file written then.
    set(_config ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups_config.cmake)
    set(_groups ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake)
    set(_slow "")
    foreach(_re IN LISTS T_SLOW)
      string(APPEND _slow " [==[${_re}]==]")
    endforeach()
    # Written only when it changes, so that a new configure lists nothing again.
    file(CONFIGURE OUTPUT ${_config} @ONLY CONTENT "set(NAME [==[${name}]==])
set(TIMEOUT ${T_TIMEOUT})
set(LABELS [==[${T_LABELS}]==])
set(SLOW${_slow})
set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
")
    add_custom_command(OUTPUT ${_groups}
      COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D CONFIG=${_config}
              -D OUTPUT=${_groups} -P ${CMAKE_SOURCE_DIR}/cmake/KaviroTestGroups.cmake
      DEPENDS ${name} ${_config} ${CMAKE_SOURCE_DIR}/cmake/KaviroTestGroups.cmake
      COMMENT "test groups of ${name}"
      VERBATIM)
    add_custom_target(${name}_groups ALL DEPENDS ${_groups})
    set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    file(WRITE ${_include} "if(EXISTS [==[${_groups}]==])
  include([==[${_groups}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
  endif()
endfunction()

# Every test of the calling folder (windows build) holds one Wine session while it runs: its
# programs see no window, pointer, focus, clipboard, registry key or printer of another test.
# Called at the end of the folder (kaviro_add_test schedules it), so that it reaches the
# folder's plain add_test checks too.
function(kaviro_wine_sessions)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  if(_tests)
    set_tests_properties(${_tests} PROPERTIES RESOURCE_GROUPS wine:1)
  endif()
endfunction()

function(kaviro_wine_sessions_at_end)
  get_property(_scheduled DIRECTORY PROPERTY KAVIRO_WINE_SESSIONS)
  if(WIN32 AND NOT _scheduled)
    set_property(DIRECTORY PROPERTY KAVIRO_WINE_SESSIONS TRUE)
    cmake_language(DEFER CALL kaviro_wine_sessions)
  endif()
endfunction()

# kaviro_test_sources(PROGRAM a.cpp b.cpp): a subfolder's tests join its layer's test program.
function(kaviro_test_sources name)
  if(TARGET ${name})
    target_sources(${name} PRIVATE ${ARGN})
  endif()
endfunction()
