# Run after a native test program is built (cmake -P): lists its test cases and writes the
# ctest file that runs them in groups, each group one process.
#
# Starting a test program costs from a tenth of a second to two seconds (dynamic relocation,
# the sanitizer's set-up, the corpus lists of the parameterised tests), so one process per test
# case spent most of CI's time starting programs. A group is the cases of one kind (corpus,
# peer, other) and one speed (slow or not) of one test suite, at most GROUP_SIZE of them
# (CORPUS_GROUP_SIZE for corpus and peer cases, which read real files and run peer tools).
# A group is named after its suite, with [k/n] when the suite takes several groups.
#
# Inputs (-D): PROGRAM (the test program), CONFIG (set by kaviro_add_test: NAME, TIMEOUT,
# LABELS, SLOW, WORKDIR), OUTPUT (the ctest file written).
include(${CONFIG})
set(GROUP_SIZE 30)
set(CORPUS_GROUP_SIZE 6)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  TIMEOUT 60
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

# Comments (the value of a parameter or type) go; names hold no ';' or brackets.
string(REGEX REPLACE "  #[^\n]*" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(test "${suite}.${CMAKE_MATCH_1}")
    if(test MATCHES "Corpus")
      set(kind corpus)
    elseif(test MATCHES "Peer")
      set(kind peer)
    else()
      set(kind other)
    endif()
    set(speed "")
    foreach(re IN LISTS SLOW)
      if(test MATCHES "${re}")
        set(speed slow)
      endif()
    endforeach()
    # One list per suite, kind and speed; the key keeps the order the suites came in.
    string(MAKE_C_IDENTIFIER "${suite}|${kind}|${speed}" key)
    if(NOT DEFINED cases_${key})
      list(APPEND suites ${key})
      set(suite_${key} "${suite}")
      set(kind_${key} ${kind})
      set(speed_${key} "${speed}")
      set(cases_${key} "")
    endif()
    list(APPEND cases_${key} "${test}")
  endif()
endforeach()

set(out "")
foreach(key IN LISTS suites)
  set(cases ${cases_${key}})
  list(LENGTH cases count)
  if(kind_${key} STREQUAL "other")
    set(size ${GROUP_SIZE})
  else()
    set(size ${CORPUS_GROUP_SIZE})
  endif()
  math(EXPR groups "(${count} + ${size} - 1) / ${size}")
  # Equal shares, so that the last group is not a remainder of one.
  math(EXPR share "(${count} + ${groups} - 1) / ${groups}")
  set(labels ${LABELS})
  if(NOT kind_${key} STREQUAL "other")
    list(APPEND labels ${kind_${key}})
  endif()
  if(speed_${key})
    list(APPEND labels slow)
  endif()
  list(REMOVE_DUPLICATES labels)
  set(name "${suite_${key}}")
  # Two keys of one suite (a corpus case among unit cases, a slow one beside quick ones) get
  # their kind or speed in the name: the suite's name alone says its own kind.
  if(suite_${key} MATCHES "Corpus")
    set(named corpus)
  elseif(suite_${key} MATCHES "Peer")
    set(named peer)
  else()
    set(named other)
  endif()
  if(NOT kind_${key} STREQUAL named)
    string(APPEND name " (${kind_${key}})")
  endif()
  if(speed_${key})
    string(APPEND name " (slow)")
  endif()
  set(group 0)
  set(begin 0)
  while(begin LESS count)
    math(EXPR group "${group} + 1")
    math(EXPR length "${count} - ${begin}")
    if(length GREATER share)
      set(length ${share})
    endif()
    list(SUBLIST cases ${begin} ${length} members)
    math(EXPR begin "${begin} + ${length}")
    list(JOIN members ":" filter)
    # Each case keeps the time its program allows one case: a loaded machine slows a group of
    # corpus cases as much as it slowed them one by one.
    math(EXPR timeout "${TIMEOUT} * ${length}")
    set(test "${name}")
    if(groups GREATER 1)
      string(APPEND test " [${group}/${groups}]")
    endif()
    string(APPEND out "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
    string(APPEND out "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT ${timeout}")
    if(labels)
      list(JOIN labels ";" l)
      string(APPEND out " LABELS [==[${l}]==]")
    endif()
    string(APPEND out ")\n")
  endwhile()
endforeach()
file(WRITE "${OUTPUT}" "${out}")
