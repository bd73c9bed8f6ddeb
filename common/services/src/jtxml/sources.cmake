# XML document wrapper and the job-template checks built on it.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qvstd_xml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jt_xml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jt_contents.cpp)
# The job-template namespace.
target_link_libraries(rvcommon PRIVATE fd_product)
