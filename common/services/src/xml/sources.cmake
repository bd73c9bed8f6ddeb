# XML document reader and the property-map XML format.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVXMLReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVPropertyMapReader.cpp)
