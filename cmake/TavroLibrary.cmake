# One static library per source folder. Sources are collected from the folder
# itself (not its subfolders, which are libraries of their own), so adding a
# class means adding its two files and nothing else.
#
#   tavro_library(<target> [DEPS <targets...>])
function(tavro_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  # A folder's main.cpp belongs to its executable, not to its library.
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${_sources})
  # Window folders keep one compile per file under TAVRO_UNITY: their files
  # share small helper names (a combo box's select, a settings key) freely.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/(ui|widgets)$")
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# A program the tests start as a child process, many times a run. In the
# sanitizer build it is linked at a fixed address, as the test binaries are:
# a position-independent one has each pointer of its data (and the
# sanitizers' tables) relocated at every start, two fifths of its start-up.
# The shipped builds stay position-independent.
#
#   tavro_program(<target>)
function(tavro_program target)
  if(TAVRO_SANITIZE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# An executable that only the tests run (a test binary, a fuzz target's corpus
# replay, a helper program a test starts): linked at a fixed address in every
# build. A position-independent sanitizer build relocates each pointer of its
# data at every start (the replays had 600,000 such relocations), a third of
# a short process's CPU.
#
#   tavro_test_executable(<target>)
function(tavro_test_executable target)
  target_link_options(${target} PRIVATE -no-pie)
endfunction()

set(_tavro_cmake_dir ${CMAKE_CURRENT_LIST_DIR})
option(TAVRO_TEST_PER_CASE "Register every test case with ctest as a process of its own" OFF)
set(TAVRO_TEST_GROUPS 8 CACHE STRING "About how many processes of equal time the test cases are packed into")
set(TAVRO_TEST_GROUP_MAX_CASES 60 CACHE STRING "Most test cases one test process runs")
set(TAVRO_TEST_TIMES_FILE "${CMAKE_SOURCE_DIR}/tests/case-times.txt" CACHE FILEPATH "Measured case times that pack the test groups")

# How long one ctest test (a group of cases, or one case) may run before
# ctest ends it. The groups of the display tables (each case a program on
# a display of its own) ran past 300 s in the sanitizer build beside a
# loaded machine (three times the cores; one way-back case alone took
# 146 s), and a limit of 300 s ended groups whose cases were passing. 600 s
# is the limit the suite's command line gives; a case that hangs still
# ends well within CI's time.
set(TAVRO_TEST_GROUP_TIMEOUT 600)

# A test binary for one source folder: every *.cpp in tests/<folder>, the
# shared test main, labelled with the folder's name so `ctest -L <folder>`
# runs just that part. The main creates a QCoreApplication, or a QApplication
# with WIDGETS (tests of windows and controls).
#
#   tavro_test(<label> [WIDGETS] [BROWSER_SUITES <suite...>|*] DEPS <targets...>)
# BROWSER_SUITES: the suites whose cases show pages in a browser (see
# TavroTestGroups.cmake); `*`: every suite of the binary.
function(tavro_test label)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS;BROWSER_SUITES" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  string(REPLACE "/" "_" _name "test_${label}")
  add_executable(${_name} ${_sources})
  if(ARG_WIDGETS)
    set(_main test_main_widgets)
  else()
    set(_main test_main_core)
  endif()
  target_link_libraries(${_name} PRIVATE ${_main} test_common ${ARG_DEPS} GTest::gtest GTest::gmock)
  tavro_test_executable(${_name})
  if(TAVRO_TEST_PER_CASE)
    gtest_discover_tests(${_name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${label} TIMEOUT ${TAVRO_TEST_GROUP_TIMEOUT})
  else()
    # The cases are listed and registered in groups by TavroTestGroups.cmake,
    # packed by the cases' times in TAVRO_TEST_TIMES_FILE: at build time,
    # right after the binary links, so the listings of all binaries run in
    # parallel with the rest of the build instead of one after another when
    # ctest starts. ctest lists again only a binary whose groups are older
    # than it, the script or the times (a build that stopped half way, a
    # times file refreshed since).
    set(_groups_file "${CMAKE_CURRENT_BINARY_DIR}/${_name}_groups.cmake")
    set(_args_file "${CMAKE_CURRENT_BINARY_DIR}/${_name}_groups_args.cmake")
    set(_script "${_tavro_cmake_dir}/TavroTestGroups.cmake")
    set(_exe "$<TARGET_FILE:${_name}>")
    file(GENERATE OUTPUT "${_args_file}" CONTENT
"set(TEST_EXECUTABLE \"${_exe}\")
set(TEST_WORKING_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(TEST_LABEL \"${label}\")
set(TEST_TIMEOUT ${TAVRO_TEST_GROUP_TIMEOUT})
set(TEST_GROUPS ${TAVRO_TEST_GROUPS})
set(TEST_GROUP_MAX_CASES ${TAVRO_TEST_GROUP_MAX_CASES})
set(TEST_TIMES_FILE \"${TAVRO_TEST_TIMES_FILE}\")
set(TEST_BROWSER_SUITES \"${ARG_BROWSER_SUITES}\")
set(CTEST_FILE \"${_groups_file}\")
")
    set(_listed_from ${_name} "${_script}" "${_args_file}")
    if(EXISTS "${TAVRO_TEST_TIMES_FILE}")
      list(APPEND _listed_from "${TAVRO_TEST_TIMES_FILE}")
    endif()
    # Listing needs no display and is no test: leak checking stays off.
    add_custom_command(OUTPUT "${_groups_file}"
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
              ${CMAKE_COMMAND} "-DTEST_ARGS_FILE=${_args_file}" -P "${_script}"
      DEPENDS ${_listed_from}
      COMMENT "Listing the test cases of ${_name}"
      VERBATIM)
    add_custom_target(${_name}_groups ALL DEPENDS "${_groups_file}")
    file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${_name}_include.cmake" CONTENT
"if(EXISTS \"${_exe}\")
  if(NOT EXISTS \"${_groups_file}\" OR \"${_exe}\" IS_NEWER_THAN \"${_groups_file}\"
     OR \"${_script}\" IS_NEWER_THAN \"${_groups_file}\"
     OR \"${_args_file}\" IS_NEWER_THAN \"${_groups_file}\"
     OR (EXISTS \"${TAVRO_TEST_TIMES_FILE}\"
         AND \"${TAVRO_TEST_TIMES_FILE}\" IS_NEWER_THAN \"${_groups_file}\"))
    include(\"${_args_file}\")
    include(\"${_script}\")
    tavro_write_test_groups()
  endif()
  include(\"${_groups_file}\")
else()
  add_test(${_name}_NOT_BUILT ${_name}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_CURRENT_BINARY_DIR}/${_name}_include.cmake")
  endif()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt. Each folder's
# CMakeLists.txt calls this at its end, so a new folder needs no edit of its
# parent. Targets may be referred to before they are defined.
function(tavro_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

# The libraries a program loads at run time, the USB radio library (v7wlib)
# and the audio module (tavro_audio_module), are looked for in the program's
# own folder only, never in a folder of the build. So every executable that
# links the loader of either (v7wlib_api, tavro_audio), directly or through
# its libraries, gets a copy of both beside it, made again whenever a
# library is built again. Called once at the end of the top-level
# CMakeLists.txt, when every target exists.
#
#   tavro_place_runtime_libraries()
function(tavro_place_runtime_libraries)
  set(_loaders v7wlib_api tavro_audio)
  set(_libraries v7wlib tavro_audio_module)
  _tavro_targets_below("${CMAKE_SOURCE_DIR}" _targets)
  set(_folders)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type STREQUAL "EXECUTABLE")
      continue()
    endif()
    _tavro_linked_targets(${_target} _linked)
    set(_loads OFF)
    foreach(_loader IN LISTS _loaders)
      if(_loader IN_LIST _linked)
        set(_loads ON)
      endif()
    endforeach()
    if(NOT _loads)
      continue()
    endif()
    get_target_property(_dir ${_target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT _dir)
      get_target_property(_dir ${_target} BINARY_DIR)
    endif()
    string(MAKE_C_IDENTIFIER "${_dir}" _key)
    set(_copies_target "tavro_runtime_libraries_${_key}")
    if(NOT _dir IN_LIST _folders)
      list(APPEND _folders "${_dir}")
      set(_outputs)
      foreach(_library IN LISTS _libraries)
        _tavro_library_file_name(${_library} _name)
        set(_output "${_dir}/${_name}")
        add_custom_command(OUTPUT "${_output}"
          COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${_library}> "${_output}"
          DEPENDS ${_library}
          COMMENT "Placing ${_name} in ${_dir}"
          VERBATIM)
        list(APPEND _outputs "${_output}")
      endforeach()
      add_custom_target(${_copies_target} DEPENDS ${_outputs})
    endif()
    add_dependencies(${_target} ${_copies_target})
  endforeach()
endfunction()

# The file name of the shared library or module `target`.
function(_tavro_library_file_name target out)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "MODULE_LIBRARY")
    set(_kind SHARED_MODULE)
  else()
    set(_kind SHARED_LIBRARY)
  endif()
  get_target_property(_name ${target} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${target})
  endif()
  get_target_property(_prefix ${target} PREFIX)
  if(_prefix STREQUAL "_prefix-NOTFOUND")
    set(_prefix "${CMAKE_${_kind}_PREFIX}")
  endif()
  get_target_property(_suffix ${target} SUFFIX)
  if(_suffix STREQUAL "_suffix-NOTFOUND")
    set(_suffix "${CMAKE_${_kind}_SUFFIX}")
  endif()
  set(${out} "${_prefix}${_name}${_suffix}" PARENT_SCOPE)
endfunction()

# Every target defined in `dir` and the folders below it.
function(_tavro_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _tavro_targets_below("${_sub}" _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# The targets of this project that `target` links, directly or through the
# libraries it links (imported targets, such as Qt's, are not followed).
function(_tavro_linked_targets target out)
  set(_seen)
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    if(NOT TARGET "${_item}")
      continue()
    endif()
    get_target_property(_aliased ${_item} ALIASED_TARGET)
    if(_aliased)
      set(_item ${_aliased})
    endif()
    get_target_property(_imported ${_item} IMPORTED)
    if(_imported OR _item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    foreach(_property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_links ${_item} ${_property})
      if(_links)
        list(APPEND _todo ${_links})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_ITEM _seen ${target})
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()
