# sx_module(NAME DIRS dir... [DEPS target...])
#   A static library made of every source in the given folders (not recursive).
#   A folder with no sources yet gives an empty module, so folders can be filled
#   one after another without touching the build files.
function(sx_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS M_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# sx_tests(NAME DIRS dir... DEPS target... [COST seconds] [SCALAR regex] [PER_PROCESS n]
#          [BY_PARAMETER])
#   One test executable from every *_test.cpp in the given folders under tests/. COST is
#   about how long one of its tests takes: CTest starts the tests of the highest cost first
#   while it has no times of its own yet (a fresh build folder), so the slow ones do not
#   start last and hold up the end of the run. The suites whose names match SCALAR run a
#   second time, as "<suite>.scalar", with SX_NO_AVX2=1: the pixel code's scalar forms are
#   then tested on a machine with AVX2 too, whose first run takes the wide forms.
#   PER_PROCESS, for a program of slow tests, cuts its suites into smaller CTest tests than
#   SX_TESTS_PER_PROCESS; BY_PARAMETER makes one CTest test of each named parameter of a
#   parameterised suite (cmake/SuiteTests.cmake).
set(SX_TESTS_PER_PROCESS 25 CACHE STRING "Most tests one CTest test runs in one process")
function(sx_tests name)
  cmake_parse_arguments(T "BY_PARAMETER" "COST;SCALAR;PER_PROCESS" "DIRS;DEPS" ${ARGN})
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  if(NOT T_PER_PROCESS)
    set(T_PER_PROCESS ${SX_TESTS_PER_PROCESS})
  endif()
  set(sources "")
  foreach(dir IN LISTS T_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(SX_SANITIZE)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/lsan_suppressions.cpp)
  endif()
  # Every test program fails a suite that leaves a process of its own running.
  list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/ChildProcesses.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  # The tests' own code runs for moments only: in an optimised build it is compiled at -O1,
  # in half the time, while the code under test keeps the build's level.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  # One CTest test per test suite (cmake/SuiteTests.cmake), listed from the program each time
  # it is linked. Until it is, CTest shows a <name>_NOT_BUILT placeholder.
  if(T_COST EQUAL 0)
    set(cost_tenths 3)
  else()
    math(EXPR cost_tenths "${T_COST} * 10")
  endif()
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D OUT=${suites_file}
      -D NAME=${name} -D COST=${cost_tenths} -D PER_PROCESS=${T_PER_PROCESS} -D SCALAR=${T_SCALAR}
      -D BY_PARAMETER=${T_BY_PARAMETER}
      -D ENVIRONMENT=SX_ASSETS=${PROJECT_SOURCE_DIR}/assets
      -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
      -P ${PROJECT_SOURCE_DIR}/cmake/SuiteTests.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [[${suites_file}]])\n"
    "  include([[${suites_file}]])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# sx_bench(NAME SOURCE DEPS target...)
function(sx_bench name source)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  if(NOT SX_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # Benchmarks that start the real program run it from the source folder, wherever they run.
  target_compile_definitions(${name} PRIVATE SX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
