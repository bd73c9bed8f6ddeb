# Property-map tree, operations on whole trees, value texts.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVPropertyMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVPropertyMapListOrStruct.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVPropertyMapService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVXMLValueInterpreter.cpp)
