# Fails when PROGRAM names the folder the build puts its libraries in
# (BUILD_LIBRARIES), where it would look for a library to load, or when a
# library it loads (LIBRARIES, file names separated by commas) is not in
# its own folder, the one place it looks.
execute_process(COMMAND grep -F -a -q -e "${BUILD_LIBRARIES}" "${PROGRAM}" RESULT_VARIABLE found)
if(found EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} names the build's library folder ${BUILD_LIBRARIES}")
elseif(NOT found EQUAL 1)
  message(FATAL_ERROR "${PROGRAM} could not be read")
endif()
get_filename_component(folder "${PROGRAM}" DIRECTORY)
string(REPLACE "," ";" libraries "${LIBRARIES}")
foreach(library IN LISTS libraries)
  if(NOT EXISTS "${folder}/${library}")
    message(FATAL_ERROR "${library} is not beside ${PROGRAM}")
  endif()
endforeach()
