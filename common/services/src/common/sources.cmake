# Shared helpers: the library's logger, utilities, stored secrets.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonResources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCommonUtility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVSecretText.cpp)
