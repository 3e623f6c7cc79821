# Fails when the simulation library calls the C library's generator: every draw of the game
# goes through its own rand/srand (platform/win/Rand.h), the same on every machine.
execute_process(COMMAND nm -u ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[ \t](rand|srand|random|srandom|rand_r|drand48)(@[^\n]*)?\n" found "${symbols}")
if(found)
  message(FATAL_ERROR "The simulation calls the C library's generator:\n${found}")
endif()
