# One ctest test per GoogleTest suite of an executable, so that a process is
# started per suite rather than per case (start-up dominates under the
# sanitizers). `ctest -R <Suite>` picks a suite; a single case runs with the
# executable's own --gtest_filter.
#
# At configure time morvado_gtest_suites() writes a small file that ctest
# includes; it lists the executable's suites when ctest starts and adds them.
# Cases named Child... run only inside another case's child process.
#
# MORVADO_LONG_TESTS lists suites as name and seconds: ctest starts the most
# costly first, so that on two cores no long one is left running alone at the
# end (ctest's own record of the last run orders the rest; a clean build has none).

set(MORVADO_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(morvado_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "ENVIRONMENT")
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"cmake_policy(VERSION 3.25)
set(MORVADO_TEST_EXECUTABLE \"$<TARGET_FILE:${target}>\")
set(MORVADO_TEST_TIMEOUT \"${arg_TIMEOUT}\")
set(MORVADO_TEST_ENVIRONMENT \"${arg_ENVIRONMENT}\")
set(MORVADO_TEST_COSTS \"${MORVADO_LONG_TESTS}\")
include(\"${MORVADO_GTEST_SUITES_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Included by ctest: MORVADO_TEST_EXECUTABLE is set, the commands below run.
if(DEFINED MORVADO_TEST_EXECUTABLE)
  if(NOT EXISTS "${MORVADO_TEST_EXECUTABLE}")
    add_test(NOT_BUILT "${MORVADO_TEST_EXECUTABLE}")
    return()
  endif()
  execute_process(COMMAND "${MORVADO_TEST_EXECUTABLE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE complaints RESULT_VARIABLE listed
                  ENCODING UTF-8)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${MORVADO_TEST_EXECUTABLE} --gtest_list_tests failed: ${listed}\n${complaints}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^Child")
      if(NOT suite IN_LIST suites)
        list(APPEND suites "${suite}")
      endif()
    endif()
  endforeach()
  foreach(suite IN LISTS suites)
    add_test("${suite}" "${MORVADO_TEST_EXECUTABLE}" "--gtest_filter=${suite}.*:-*.Child*")
    # The kill suites start a program and kill it fifty times over: on a loaded two-core machine that takes longer.
    set(timeout "${MORVADO_TEST_TIMEOUT}")
    if(suite MATCHES "^Killed" AND timeout)
      math(EXPR timeout "${timeout} * 2")
    endif()
    set_tests_properties("${suite}" PROPERTIES
      TIMEOUT "${timeout}" ENVIRONMENT "${MORVADO_TEST_ENVIRONMENT}")
    list(FIND MORVADO_TEST_COSTS "${suite}" named)
    if(named GREATER_EQUAL 0)
      math(EXPR named "${named} + 1")
      list(GET MORVADO_TEST_COSTS ${named} cost)
      set_tests_properties("${suite}" PROPERTIES COST ${cost})
    endif()
  endforeach()
endif()
