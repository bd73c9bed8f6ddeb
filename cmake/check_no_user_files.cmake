# Runs PROGRAM (with ARGS, as on a command line) as a user whose home is WORK/home and fails when
# its output lacks EXPECT or it leaves any file there: test and benchmark
# programs keep their data, settings and logs in the build tree.
separate_arguments(args UNIX_COMMAND "${ARGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME --unset=XDG_CONFIG_HOME --unset=XDG_RUNTIME_DIR
          --unset=FLEETDESK_ETC HOME=${WORK}/home ${PROGRAM} ${args}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${result}):\n${output}")
endif()
string(FIND "${output}" "${EXPECT}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} did not run ${EXPECT}:\n${output}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES false ${WORK}/home/*)
if(left)
  message(FATAL_ERROR "${PROGRAM} wrote into the user's folders: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
