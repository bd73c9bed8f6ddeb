# Settings export and import: XML and CSV settings files, the CSV settings
# parser, converters and writers, backup and restore around an import.
target_sources(rvcommon PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRVCSVParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCSVToPropertyMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVPropertyMapToCSV.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVCSVWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVImportExport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRVImportExportImport.cpp)
# Exports are written owner-only through the atomic file replacement;
# conversions run the user interface's pending events.
target_link_libraries(rvcommon PRIVATE fd_paths Qt6::Core)
