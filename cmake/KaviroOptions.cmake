# Build-wide options and warnings.
option(KAVIRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KAVIRO_TSAN "Build with ThreadSanitizer" OFF)
option(KAVIRO_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(KAVIRO_BENCH "Build the benchmarks" OFF)
# How many test files compile as one unit (1: each on its own). Test files in one unit share a
# translation unit: names in their anonymous namespaces must differ. Sixteen rather than the
# libraries' eight: a test file's own code is small beside the headers it parses (GoogleTest's,
# the layer's), so a test unit of sixteen took 0.85 to 0.89 of the time of two of eight, where a
# library's units gained nothing but under Windows' headers (docs/CI.md, 17 Dec).
set(KAVIRO_UNITY_TESTS 16 CACHE STRING "Test files compiled as one unit")
# The same for the libraries' and programs' own files (1: each on its own). Files of one unit
# share a translation unit: names in their anonymous namespaces and their static functions must
# differ, and a file must not rely on what an earlier file of its unit included or defined
# (KAVIRO_UNITY_LIBS=1 builds each file alone and shows that).
set(KAVIRO_UNITY_LIBS 8 CACHE STRING "Library and program files compiled as one unit")

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# Debug info and __FILE__ name the checkout relatively, so that ccache (CCACHE_BASEDIR, set by the
# presets and tools/env.sh) shares objects between checkouts; debug from the checkout's top folder.
# With the debug info alone mapped, every file of the Debug builds that asserts or declares a test
# named its checkout in a string and missed the cache in any other checkout.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)

# Programs link with lld where it is installed: the test programs' links are most of a warm
# build, and GNU ld takes several times as long over the same archives (the main window's test
# program: 0.3 s against 2.5 s). Debian's mingw-w64 g++ ignores -fuse-ld (its linker is fixed
# when it is built), so there a specs file names the linker. lld refuses what GNU ld merged: a
# resource defined twice in one program, a block of sixteen string ids among them.
find_program(KAVIRO_LLD ld.lld)
if(KAVIRO_LLD AND WIN32)
  file(WRITE ${CMAKE_BINARY_DIR}/lld-link.specs "*linker:\n${KAVIRO_LLD}\n\n")
  add_link_options(-specs=${CMAKE_BINARY_DIR}/lld-link.specs)
  set(KAVIRO_WINDOWS_LLD ON)
elseif(KAVIRO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(KAVIRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The code asks __SANITIZE_ADDRESS__, which GCC defines and clang 14 does not (it answers only
  # __has_feature): without it the sanitized corpus checks ran on every corpus file, ten times
  # their work, and the tests that bound memory counted the sanitizer's own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_definitions(__SANITIZE_ADDRESS__=1)
  endif()
  add_link_options(-fsanitize=address,undefined)
  # The corpus checks start the sanitized kvtool thousands of times; as a position-independent
  # program each start spent a third of its time applying relocations to its 90 MB.
  add_link_options(-no-pie)
  # The code under test runs lightly optimised: at -O0 every small accessor stays a call with its
  # own checks, and the corpus checks (the sanitized kvtool over real files) ran three times as
  # long. Test programs' own files stay at -O0 (kaviro_add_test): they are mostly GoogleTest's
  # templates, which -O1 compiles two to four times slower for no time that matters at run time.
  # Set it to -O0 to step through the engine in a debugger.
  set(KAVIRO_SANITIZE_OPTIMIZE -O1 CACHE STRING "Optimisation of the sanitized build's libraries and programs")
  add_compile_options(${KAVIRO_SANITIZE_OPTIMIZE})
endif()
if(KAVIRO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_definitions(__SANITIZE_THREAD__=1)
  endif()
  add_link_options(-fsanitize=thread)
endif()
if(KAVIRO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_compile_definitions(__SANITIZE_ADDRESS__=1)  # as for the sanitized build above
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # One static program per deliverable: no runtime DLLs to ship next to it.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Line tables only: a crash's backtrace under Wine still names files and lines, and every
  # program links in about half the time (the main window's test program: 27 MB of debug
  # information instead of 77 MB). Links are never cached, so a warm build is mostly them.
  foreach(_lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${_lang}_FLAGS_RELWITHDEBINFO
                         "${CMAKE_${_lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
  # Sections on page boundaries in the file as in memory: Wine maps such a program rather than
  # reading its sections, the line tables among them, whole at every start. The line tables stay
  # inside: a start of the main window's test program (46 MB, 27 of them line tables) took 346 ms
  # median against 359 ms with them split into a file beside it, and splitting took 1.3 s a link.
  add_link_options(-Wl,--file-alignment=4096)
endif()

# Where tests find the development corpus (tools/build-corpus; the same default as tools/env.sh).
set(_corpus "$ENV{KAVIRO_CORPUS}")
if(NOT _corpus)
  set(_corpus /var/cache/kaviro/corpus-dev)
endif()
set(KAVIRO_CORPUS_DIR "${_corpus}" CACHE PATH "The development PDF corpus")
