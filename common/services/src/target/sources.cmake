# Managed targets and the framework's settings: the target record and its
# manager with the common target file, the device-name and prompt settings,
# retry values, list-view contexts, device versions and their organizer.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonTargetMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonTargetFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVRetryContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVContextMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDeviceVersion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSoftwareVersionOrganizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfiguredText.cpp)
target_link_libraries(rvcommon PRIVATE fd_uuid fd_registry fd_product fd_secret_setting)
