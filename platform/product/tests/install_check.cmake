# Runs this folder's install script into a scratch DESTDIR and checks that
# the installation folder was recorded in the machine hive.
# Arguments: INSTALL_SCRIPT, FDREG, SCRATCH, REG_KEY.
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${SCRATCH})
unset(ENV{FLEETDESK_ETC})
set(CMAKE_INSTALL_PREFIX /opt/fleetdesk-check)
include(${INSTALL_SCRIPT})
file(GLOB_RECURSE hives ${SCRATCH}/*registry.xml)
list(LENGTH hives n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one machine hive below ${SCRATCH}, found: ${hives}")
endif()
get_filename_component(etc ${hives} DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env FLEETDESK_ETC=${etc} ${FDREG} get ${REG_KEY} InstallDir
                OUTPUT_VARIABLE out OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "/opt/fleetdesk-check")
  message(FATAL_ERROR "InstallDir is '${out}' (fdreg status ${rc})")
endif()
if(NOT EXISTS ${SCRATCH}/opt/fleetdesk-check/share/fleetdesk/product.ini)
  message(FATAL_ERROR "product.ini was not installed")
endif()
