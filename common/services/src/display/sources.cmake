# Attribute display styles and their files, display property maps and the
# creator that builds them from a service target's property map.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVAttributeDisplayStyle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVAttributeDisplayStyleFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDisplayPropertyMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVDisplayPropertyMapCreator.cpp)
