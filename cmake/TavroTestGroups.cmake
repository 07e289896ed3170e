# Run by ctest before the tests (see tavro_test): lists the cases of one test
# binary and registers them in groups, one process per group. A group holds the
# cases of one test suite, at most TEST_GROUP_SIZE of them; a larger suite is
# split into numbered groups. A group is named <label>:<suite>, or
# <label>:<suite>#<n> when split, so `ctest -R mainwindow:UserCommandWiring`
# runs one suite; `ctest --output-on-failure` shows which case failed.
#
# Why groups: starting a sanitizer-built Qt test binary costs more CPU than
# most of its cases do, so one process per case spent about nine tenths of
# the suite's time on starts.
#
# Inputs: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_LABEL, TEST_TIMEOUT,
# TEST_GROUP_SIZE, CTEST_FILE (where the registrations are written).

function(tavro_write_test_groups)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    OUTPUT_VARIABLE _out
    ERROR_VARIABLE _err
    RESULT_VARIABLE _rc
    TIMEOUT 60)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_rc}):\n${_out}\n${_err}")
  endif()

  # gtest lists "Suite." lines followed by "  Case" lines; parameterised ones
  # carry a "  # GetParam() = ..." remark, which is not part of the name.
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_suites "")
  set(_suite "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE " +#.*$" "" _line "${_line}")
    if(_line MATCHES "^([^ ].*)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      list(APPEND _suites "${_suite}")
      set(_cases_${_suite} "")
    elseif(_line MATCHES "^  ([^ ]+)$" AND NOT _suite STREQUAL "")
      set(_case "${CMAKE_MATCH_1}")
      if(NOT _case MATCHES "^DISABLED_" AND NOT _suite MATCHES "^DISABLED_")
        list(APPEND _cases_${_suite} "${_suite}.${_case}")
      endif()
    endif()
  endforeach()

  set(_script "")
  foreach(_suite IN LISTS _suites)
    list(LENGTH _cases_${_suite} _count)
    if(_count EQUAL 0)
      continue()
    endif()
    math(EXPR _groups "(${_count} + ${TEST_GROUP_SIZE} - 1) / ${TEST_GROUP_SIZE}")
    math(EXPR _last "${_groups} - 1")
    foreach(_g RANGE 0 ${_last})
      math(EXPR _first "${_g} * ${_count} / ${_groups}")
      math(EXPR _end "(${_g} + 1) * ${_count} / ${_groups}")
      math(EXPR _len "${_end} - ${_first}")
      list(SUBLIST _cases_${_suite} ${_first} ${_len} _group)
      list(JOIN _group ":" _filter)
      set(_name "${TEST_LABEL}:${_suite}")
      if(_groups GREATER 1)
        math(EXPR _n "${_g} + 1")
        string(APPEND _name "#${_n}")
      endif()
      string(APPEND _script
        "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_filter}]==])\n"
        "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
        " LABELS [==[${TEST_LABEL}]==] TIMEOUT ${TEST_TIMEOUT})\n")
    endforeach()
  endforeach()
  file(WRITE "${CTEST_FILE}" "${_script}")
endfunction()
