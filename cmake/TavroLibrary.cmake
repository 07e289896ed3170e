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
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# A test binary for one source folder: every *.cpp in tests/<folder>, the
# shared test main, labelled with the folder's name so `ctest -L <folder>`
# runs just that part. The main creates a QCoreApplication, or a QApplication
# with WIDGETS (tests of windows and controls).
#
#   tavro_test(<label> [WIDGETS] DEPS <targets...>)
function(tavro_test label)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  string(REPLACE "/" "_" _name "test_${label}")
  add_executable(${_name} ${_sources})
  if(ARG_WIDGETS)
    set(_main test_main_widgets)
  else()
    set(_main test_main_core)
  endif()
  target_link_libraries(${_name} PRIVATE ${_main} test_common ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${_name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300)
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
