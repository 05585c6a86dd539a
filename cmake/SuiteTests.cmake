# Run as a script after a test program is linked:
#   cmake -D PROGRAM=... -D OUT=... -D NAME=... -D COST=... -D ENVIRONMENT=...
#         -D WORKING_DIRECTORY=... -D PER_PROCESS=... [-D SCALAR=regex] -P SuiteTests.cmake
# COST is about how many tenths of a second one of the program's tests takes; each test of
# OUT carries the label NAME and the environment ENVIRONMENT (one VAR=value). A suite whose
# name matches SCALAR has its tests once more, named "<name>.scalar", with SX_NO_AVX2=1 set
# too (the pixel routines' scalar forms).
# Writes OUT, a CTest file with one test per test suite of PROGRAM: the suite's tests run in
# one process. A suite of more than PER_PROCESS tests is cut into parts of about equal size,
# named "Suite.partN", so that a large suite still spreads over the cores.
#
# Why not one process per test: a test process's start and end (the sanitizers' shadow
# memory and leak check, the fonts and the skin the first paint loads) cost several times
# what most tests do, and they were most of the test run's processor time. So a test leaves
# the process as it found it (globals, environment, the trace seam), which the fixtures'
# tear-downs see to. `ctest -R '^Suite$'` runs one suite; the program's --gtest_filter one test.

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

# The listing: a suite's line "Suite." (or "Prefix/Suite/0."), then one indented line a test,
# each line maybe followed by "  # GetParam() = ..." for a parameterised one.
# With BY_PARAMETER, the tests of a parameterised suite whose parameters are named (the window
# managers of "Desktops/Suite.Test/kwin") make one group a name, "Desktops/Suite.kwin": one
# CTest test a manager, whose slow tests then stay well inside CTest's time limit also under
# the sanitizers, and whose failure names the manager. Other suites make one group each.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(groups "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ ]+#.*$" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    set(test "${CMAKE_MATCH_1}")
    set(group "${suite}")
    if(BY_PARAMETER AND suite MATCHES "/" AND test MATCHES "/([A-Za-z][A-Za-z0-9_]*)$")
      set(group "${suite}.${CMAKE_MATCH_1}")
    endif()
    string(MAKE_C_IDENTIFIER "${group}" key)
    if(NOT DEFINED suite_${key})
      list(APPEND groups "${group}")
      set(suite_${key} "${suite}")
      set(tests_${key} "")
    endif()
    list(APPEND tests_${key} "${suite}.${test}")
  endif()
endforeach()
if(NOT groups)
  message(FATAL_ERROR "${PROGRAM} lists no tests:\n${listing}")
endif()

# bracket(TEXT OUT): TEXT as a CMake bracket argument that no character of it can end.
function(bracket text out)
  set(equals "=")
  while(text MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()

bracket("${PROGRAM}" program)
bracket("${ENVIRONMENT}" environment)
bracket("${WORKING_DIRECTORY}" working_directory)
set(script "")
foreach(group IN LISTS groups)
  string(MAKE_C_IDENTIFIER "${group}" key)
  set(suite "${suite_${key}}")
  list(LENGTH tests_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  math(EXPR parts "(${count} + ${PER_PROCESS} - 1) / ${PER_PROCESS}")
  if(parts EQUAL 1 AND NOT BY_PARAMETER)
    set(filters "${suite}.*")
    set(names "${group}")
    set(sizes ${count})
  elseif(parts EQUAL 1)
    # The group's tests by name: "Suite.*" would take the other groups of the suite too.
    list(JOIN tests_${key} ":" filters)
    set(names "${group}")
    set(sizes ${count})
  else()
    # Part p takes the tests p, p + parts, p + 2 * parts...: parts of equal size, and a
    # suite's slow tests, which tend to stand together, shared out among them.
    set(filters "")
    set(names "")
    set(sizes "")
    math(EXPR last "${parts} - 1")
    foreach(part RANGE ${last})
      set(filter "")
      set(size 0)
      foreach(index RANGE ${part} ${count} ${parts})
        if(index LESS count)
          list(GET tests_${key} ${index} test)
          string(APPEND filter ":${test}")
          math(EXPR size "${size} + 1")
        endif()
      endforeach()
      string(SUBSTRING "${filter}" 1 -1 filter)
      math(EXPR number "${part} + 1")
      list(APPEND filters "${filter}")
      # A part of one test is named after it.
      if(size EQUAL 1)
        list(APPEND names "${filter}")
      else()
        list(APPEND names "${group}.part${number}")
      endif()
      list(APPEND sizes ${size})
    endforeach()
  endif()
  set(forms plain)
  if(NOT "${SCALAR}" STREQUAL "" AND suite MATCHES "${SCALAR}")
    list(APPEND forms scalar)
  endif()
  foreach(form IN LISTS forms)
    foreach(name filter size IN ZIP_LISTS names filters sizes)
      # CTest starts the costliest first, while it has no times of its own (a fresh build folder).
      math(EXPR cost "${COST} * ${size}")
      set(form_environment ${environment})
      if(form STREQUAL "scalar")
        string(APPEND name ".scalar")
        bracket("${ENVIRONMENT};SX_NO_AVX2=1" form_environment)
      endif()
      bracket("${name}" quoted_name)
      bracket("--gtest_filter=${filter}" quoted_filter)
      string(APPEND script
        "add_test(${quoted_name} ${program} ${quoted_filter})\n"
        "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${working_directory}"
        " ENVIRONMENT ${form_environment} COST ${cost} LABELS ${NAME})\n")
    endforeach()
  endforeach()
endforeach()
file(WRITE "${OUT}" "${script}")
