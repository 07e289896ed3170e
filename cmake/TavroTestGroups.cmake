# Run after a test binary links, and by ctest when the binary is newer than
# its groups (see tavro_test): lists the cases of one test binary and
# registers them in groups, one process per group, packed by the cases'
# measured times (tests/case-times.txt) so that the whole suite makes about
# TEST_GROUPS groups of equal time:
#
# - a suite that fits is one group, `<label>:<suite>`, and small suites that
#   follow each other in the listing share one, `<label>:<suiteA>,<suiteB>`;
# - a longer suite is split into groups of consecutive cases of about equal
#   time, `<label>:<suite>#<n>`.
#
# So every group's name holds the names of its suites: `ctest -R <suite>`
# runs the group that holds a suite, and `ctest --output-on-failure` shows
# which case failed. One case alone: the binary with
# --gtest_filter=<suite>.<case>.
#
# Why groups: starting a sanitizer-built Qt test binary (loading, registering
# the sanitizers' globals, the leak scan at exit) costs more CPU than most of
# its cases do, so one process per case spent about nine tenths of the suite's
# time on starts. Why times: the groups come out about equally long, so the
# parallel jobs finish together, and each group's COST tells ctest to start
# the long ones first even without the times of an earlier run.
#
# The times are refreshed with scripts/case-times.sh; they only
# steer the packing, a stale file never fails a test.
#
# Groups whose cases run a browser beside the test process (its renderer,
# GPU and network processes keep other cores busy while the case runs) take
# two of ctest's job slots (PROCESSORS 2), so `ctest -j<cores>` does not start
# more work than the machine has cores: on an eight-core machine that kept
# about a sixth of the suite's CPU time (shared caches and page handling
# under contention) and finished it sooner.
#
# Inputs: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_LABEL, TEST_TIMEOUT,
# TEST_GROUPS, TEST_GROUP_MAX_CASES, TEST_TIMES_FILE, TEST_BROWSER_SUITES
# (suites whose cases show pages in a browser; `*`: all), CTEST_FILE (where the
# registrations are written). Run as a script (cmake -P), TEST_ARGS_FILE names
# a file that sets them.

# Most characters of the suite names a shared group's name lists. ctest pads
# every name of its report to the longest, so this is the width of its
# lines; at 100 the names, not the time budget, split the headless
# binaries' small suites into a third more processes than they need.
set(_tavro_max_name_length 200)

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
  get_filename_component(_binary "${TEST_EXECUTABLE}" NAME)

  # The measured times: "<binary> <suite>.<case> <ms>". The budget of a
  # group is its share of the whole suite's time, so the figures may come
  # from any machine; a case without a time counts as the median case of its
  # binary (of the whole suite, when its binary has none).
  set(_all_ms "")
  set(_binary_ms "")
  set(_total_ms 0)
  if(EXISTS "${TEST_TIMES_FILE}")
    file(STRINGS "${TEST_TIMES_FILE}" _times REGEX "^[^ ]+ [^ ]+ [0-9]+$")
    foreach(_entry IN LISTS _times)
      string(REGEX MATCH "[0-9]+$" _t "${_entry}")
      list(APPEND _all_ms ${_t})
      math(EXPR _total_ms "${_total_ms} + ${_t}")
      if(_entry MATCHES "^${_binary} ([^ ]+) ")
        set("_ms_${CMAKE_MATCH_1}" ${_t})
        list(APPEND _binary_ms ${_t})
      endif()
    endforeach()
  endif()
  function(_tavro_median _values _out)
    list(LENGTH ${_values} _n)
    if(_n EQUAL 0)
      set(${_out} "" PARENT_SCOPE)
      return()
    endif()
    list(SORT ${_values} COMPARE NATURAL)
    math(EXPR _mid "${_n} / 2")
    list(GET ${_values} ${_mid} _m)
    set(${_out} ${_m} PARENT_SCOPE)
  endfunction()
  _tavro_median(_binary_ms _unknown_ms)
  if(_unknown_ms STREQUAL "")
    _tavro_median(_all_ms _unknown_ms)
  endif()
  if(_unknown_ms STREQUAL "")
    set(_unknown_ms 1)
  endif()
  if(_total_ms GREATER 0)
    math(EXPR TEST_GROUP_MS "${_total_ms} / ${TEST_GROUPS}")
  else()
    # No times at all: every case counts the same.
    math(EXPR TEST_GROUP_MS "${TEST_GROUP_MAX_CASES} / 4")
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
      set("_cases_${_suite}" "")
      set("_suite_ms_${_suite}" 0)
    elseif(_line MATCHES "^  ([^ ]+)$" AND NOT _suite STREQUAL "")
      set(_case "${_suite}.${CMAKE_MATCH_1}")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT _suite MATCHES "^DISABLED_")
        list(APPEND "_cases_${_suite}" "${_case}")
        if(NOT DEFINED "_ms_${_case}")
          set("_ms_${_case}" ${_unknown_ms})
        endif()
        math(EXPR "_suite_ms_${_suite}" "${_suite_ms_${_suite}} + ${_ms_${_case}}")
      endif()
    endif()
  endforeach()

  set(_script "")
  # Registers one group: its name, its --gtest_filter, its estimated time.
  # TAVRO_CASE_TIMES_DIR set when ctest runs (scripts/case-times.sh) makes
  # every group write its cases' times there.
  macro(_tavro_add_group _name _filter _ms)
    math(EXPR _seconds "(${_ms} + 999) / 1000")
    math(EXPR _index "${_index} + 1")
    string(MAKE_C_IDENTIFIER "${_binary}_${_index}" _json)
    set(_slots 1)
    foreach(_browserSuite IN LISTS TEST_BROWSER_SUITES)
      if(_browserSuite STREQUAL "*" OR "${_name}" MATCHES "[:,]${_browserSuite}([,#]|$)")
        set(_slots 2)
      endif()
    endforeach()
    # ctest starts the costliest tests first and fills a single free slot
    # with a one-slot test rather than wait for a second, so a two-slot
    # group counts its time on both slots: otherwise the browser groups
    # would wait until the one-slot tests ran out and finish last, alone.
    math(EXPR _cost "${_seconds} * ${_slots}")
    string(APPEND _script
      "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_filter}]==]"
      " \${_tavro_times_${_json}})\n"
      "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " LABELS [==[${TEST_LABEL}]==] TIMEOUT ${TEST_TIMEOUT} COST ${_cost}"
      " PROCESSORS ${_slots})\n")
    string(APPEND _timesPrelude
      "  set(_tavro_times_${_json} \"--gtest_output=json:\$ENV{TAVRO_CASE_TIMES_DIR}/${_binary}.${_index}.json\")\n")
  endmacro()
  set(_timesPrelude "")
  set(_index 0)

  # Small suites wait here until the next one would not fit.
  set(_pack_suites "")
  set(_pack_ms 0)
  set(_pack_cases 0)
  macro(_tavro_flush_pack)
    if(_pack_suites)
      list(JOIN _pack_suites "," _packName)
      set(_packFilter "")
      foreach(_s IN LISTS _pack_suites)
        list(APPEND _packFilter "${_s}.*")
      endforeach()
      list(JOIN _packFilter ":" _packFilter)
      _tavro_add_group("${TEST_LABEL}:${_packName}" "${_packFilter}" ${_pack_ms})
    endif()
    set(_pack_suites "")
    set(_pack_ms 0)
    set(_pack_cases 0)
  endmacro()

  foreach(_suite IN LISTS _suites)
    list(LENGTH "_cases_${_suite}" _count)
    if(_count EQUAL 0)
      continue()
    endif()
    set(_ms ${_suite_ms_${_suite}})
    if(_ms GREATER TEST_GROUP_MS OR _count GREATER TEST_GROUP_MAX_CASES)
      # Split into consecutive runs of about equal time.
      _tavro_flush_pack()
      math(EXPR _byTime "(${_ms} + ${TEST_GROUP_MS} - 1) / ${TEST_GROUP_MS}")
      math(EXPR _byCount "(${_count} + ${TEST_GROUP_MAX_CASES} - 1) / ${TEST_GROUP_MAX_CASES}")
      set(_parts ${_byTime})
      if(_byCount GREATER _parts)
        set(_parts ${_byCount})
      endif()
      math(EXPR _target "${_ms} / ${_parts}")
      set(_n 1)
      set(_group "")
      set(_group_ms 0)
      set(_done_ms 0)
      foreach(_case IN LISTS "_cases_${_suite}")
        set(_t ${_ms_${_case}})
        list(LENGTH _group _inGroup)
        math(EXPR _after "${_group_ms} + ${_t}")
        # A group closes where adding the case would overshoot the share of
        # time it is due, or at the most cases a group may hold.
        math(EXPR _due "${_n} * ${_target}")
        math(EXPR _over "${_done_ms} + ${_after} - ${_due}")
        math(EXPR _short "${_due} - ${_done_ms} - ${_group_ms}")
        if(_inGroup GREATER 0
           AND (_inGroup EQUAL TEST_GROUP_MAX_CASES OR (_over GREATER 0 AND _over GREATER _short)))
          list(JOIN _group ":" _filter)
          _tavro_add_group("${TEST_LABEL}:${_suite}#${_n}" "${_filter}" ${_group_ms})
          math(EXPR _n "${_n} + 1")
          math(EXPR _done_ms "${_done_ms} + ${_group_ms}")
          set(_group "")
          set(_group_ms 0)
        endif()
        list(APPEND _group "${_case}")
        math(EXPR _group_ms "${_group_ms} + ${_t}")
      endforeach()
      list(JOIN _group ":" _filter)
      if(_n EQUAL 1)
        _tavro_add_group("${TEST_LABEL}:${_suite}" "${_filter}" ${_group_ms})
      else()
        _tavro_add_group("${TEST_LABEL}:${_suite}#${_n}" "${_filter}" ${_group_ms})
      endif()
      continue()
    endif()
    math(EXPR _pack_after "${_pack_ms} + ${_ms}")
    math(EXPR _pack_cases_after "${_pack_cases} + ${_count}")
    # The name lists the suites; past about two lines it would only be read cut.
    list(JOIN _pack_suites "," _packName)
    string(LENGTH "${_packName},${_suite}" _nameLength)
    if(_pack_after GREATER TEST_GROUP_MS OR _pack_cases_after GREATER TEST_GROUP_MAX_CASES
       OR _nameLength GREATER _tavro_max_name_length)
      _tavro_flush_pack()
    endif()
    list(APPEND _pack_suites "${_suite}")
    math(EXPR _pack_ms "${_pack_ms} + ${_ms}")
    math(EXPR _pack_cases "${_pack_cases} + ${_count}")
  endforeach()
  _tavro_flush_pack()

  file(WRITE "${CTEST_FILE}"
    "if(DEFINED ENV{TAVRO_CASE_TIMES_DIR})\n${_timesPrelude}endif()\n${_script}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED TEST_ARGS_FILE)
  include("${TEST_ARGS_FILE}")
  tavro_write_test_groups()
endif()
