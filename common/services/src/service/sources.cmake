# Services and service targets of the plug-in contract, and the managers
# they reach through static getters.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCollaborationService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonFunctionTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonFunctionTargetDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonFunctionTargetReboot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDefaultPropertyMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSearchMethodList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSettingsMgr.cpp)
# The function-target contract names the management service's fault codes.
target_link_libraries(rvcommon PUBLIC qvvxmi PRIVATE fd_registry fd_product)
# The device access of function targets: device objects through the plug-in
# manager, the management-service add-on's factory, name resolution.
target_link_libraries(rvcommon PUBLIC pmvxmiaddon_api pmmplughost PRIVATE fd_net fd_dynlib)
# The simple MIB library is loaded at run time (by ordinal) from the
# library's own folder; the link only brings its header and builds it.
target_link_libraries(rvcommon PRIVATE pmuquickmib)
