# Runs this folder's install script into a scratch DESTDIR and checks that
# the installation and data folders were recorded in the machine hive the programs of
# that installation read.
# Arguments: INSTALL_SCRIPT, FDREG, SCRATCH, REG_KEY.
unset(ENV{FLEETDESK_ETC})
foreach(case "/opt/fleetdesk-check|/opt/fleetdesk-check/etc/fleetdesk|/opt/fleetdesk-check/var/lib/fleetdesk"
             "/usr/local|/etc/fleetdesk|/var/lib/fleetdesk")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 prefix)
  list(GET case 1 etc)
  list(GET case 2 data)
  file(REMOVE_RECURSE ${SCRATCH})
  set(ENV{DESTDIR} ${SCRATCH})
  set(CMAKE_INSTALL_PREFIX ${prefix})
  include(${INSTALL_SCRIPT})
  if(NOT EXISTS ${SCRATCH}${etc}/registry.xml)
    message(FATAL_ERROR "no machine hive in ${SCRATCH}${etc} for prefix ${prefix}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FLEETDESK_ETC=${SCRATCH}${etc}
                          ${FDREG} get ${REG_KEY} InstallDir
                  OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL prefix)
    message(FATAL_ERROR "InstallDir is '${out}' (fdreg status ${rc}) for prefix ${prefix}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FLEETDESK_ETC=${SCRATCH}${etc}
                          ${FDREG} get ${REG_KEY} DataDir
                  OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL data OR NOT IS_DIRECTORY ${SCRATCH}${data})
    message(FATAL_ERROR "DataDir is '${out}' (fdreg status ${rc}) for prefix ${prefix}")
  endif()
  if(NOT EXISTS ${SCRATCH}${prefix}/share/fleetdesk/product.ini)
    message(FATAL_ERROR "product.ini was not installed under ${prefix}")
  endif()
endforeach()
