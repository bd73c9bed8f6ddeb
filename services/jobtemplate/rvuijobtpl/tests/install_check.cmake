# Runs the plug-in folder's install script into a scratch DESTDIR, for a
# private and for a system prefix, and checks that the service's installation
# data land in the service's folder under the data folder of that
# installation, as shipped.
# Arguments: INSTALL_SCRIPT, SCRATCH, DATA (the folder of the shipped files).
foreach(case "/opt/fleetdesk-check|/opt/fleetdesk-check/var/lib/fleetdesk"
             "/usr|/var/lib/fleetdesk")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 prefix)
  list(GET case 1 data)
  file(REMOVE_RECURSE ${SCRATCH})
  set(ENV{DESTDIR} ${SCRATCH})
  set(CMAKE_INSTALL_PREFIX ${prefix})
  include(${INSTALL_SCRIPT})
  file(GLOB shipped RELATIVE ${DATA} ${DATA}/*.xml)
  list(LENGTH shipped count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no installation data in ${DATA}")
  endif()
  foreach(name IN LISTS shipped)
    set(installed ${SCRATCH}${data}/Plugin/DeviceSettingJobTemplate/${name})
    if(NOT EXISTS ${installed})
      message(FATAL_ERROR "${name} was not installed into ${data}/Plugin/DeviceSettingJobTemplate for prefix ${prefix}")
    endif()
    file(SHA256 ${installed} got)
    file(SHA256 ${DATA}/${name} want)
    if(NOT got STREQUAL want)
      message(FATAL_ERROR "${installed} differs from the shipped ${name}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
