# Shared helpers: the library's logger, utilities.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonUtility.cpp)
