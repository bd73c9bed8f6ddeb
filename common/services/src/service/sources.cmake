# Services and service targets of the plug-in contract, and the managers
# they reach through static getters.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCollaborationService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonFunctionTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDefaultPropertyMgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSearchMethodList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSettingsMgr.cpp)
# The function-target contract names the management service's fault codes.
target_link_libraries(rvcommon PUBLIC qvvxmi PRIVATE fd_registry fd_product)
