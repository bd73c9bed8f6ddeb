# CSV grid, column table with the import/export frame, list importer.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csv_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVListCSVImporter.cpp)
# The importer's message boxes; the writer's atomic file replacement.
target_link_libraries(rvcommon PRIVATE fd_ui fd_paths)
