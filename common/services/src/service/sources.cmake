# Services and service targets of the plug-in contract, and the managers
# they reach through static getters.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonServiceTarget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSettingsMgr.cpp)
target_link_libraries(rvcommon PRIVATE fd_registry fd_product)
