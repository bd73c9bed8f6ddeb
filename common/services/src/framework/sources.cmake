# Framework values and the device-type registry: versions, text lists,
# device types and their manager, which asks the device plug-in manager for
# the identifiers the installed plug-ins serve; job-template headers and keys.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVDMPVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVQVStringList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDeviceType.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDeviceTypeMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVMenuItem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVAdjustContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonUtilityText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonUtilityQt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVTasklineHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVTasklineKey.cpp)
target_link_libraries(rvcommon PRIVATE pmmplughost fd_paths fd_text)
# Context help and the transparent-bitmap helpers are the library's
# widget code.
target_link_libraries(rvcommon PRIVATE Qt6::Widgets fd_help)
# The job-template header hold hands out the header library's objects.
target_link_libraries(rvcommon PUBLIC tlutil)

# The installed device types.
configure_file(${CMAKE_CURRENT_LIST_DIR}/../../data/BLRVDeviceType.xml
  ${FD_BUILD_DATADIR}/Target/Device/BLRVDeviceType.xml COPYONLY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../../data/BLRVDeviceType.xml DESTINATION ${FD_DATADIR}/Target/Device)
