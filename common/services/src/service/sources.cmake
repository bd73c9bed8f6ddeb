# Services and service targets of the plug-in contract.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonService.cpp)
