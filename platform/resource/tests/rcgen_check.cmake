# Each table must make fd_rcgen fail.
set(bad_tables "1 a\n1 b\n" "x text\n" "2 bad \\q escape\n" "99999999999 big\n"
    "icon 5 missing.xpm\n" "bitmap x dot.xpm\n" "cursor 7\n")
set(i 0)
foreach(table IN LISTS bad_tables)
  file(WRITE ${DIR}/bad${i}.strings "${table}")
  execute_process(COMMAND ${RCGEN} ${DIR}/bad${i}.strings ${DIR}/bad${i}.cpp
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "fd_rcgen accepted: ${table}")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
