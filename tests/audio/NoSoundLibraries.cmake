# Fails when PROGRAM needs (directly or through its libraries) QtMultimedia
# or the sound server's library: those come with the audio module only.
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE needed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed")
endif()
foreach(library libQt6Multimedia libpulse libsndfile)
  string(FIND "${needed}" "${library}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} loads ${library} at start")
  endif()
endforeach()
