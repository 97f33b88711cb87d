# Compiles a resource script as a Windows build does (windres with the target's
# own preprocessor and the real Windows headers) and compares the result with
# the .res the Linux build compiled (with host/include/windows.h and commctrl.h in place of those
# headers): the templates and version blocks must be the same bytes.
#   -DWINDRES= -DRESOURCES= -DSCRIPT= -DLINUX_RES= -DOUT=
execute_process(
  COMMAND ${WINDRES} -I ${RESOURCES} -O res -o ${OUT} ${RESOURCES}/${SCRIPT}
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windres with the Windows headers failed: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${LINUX_RES} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${SCRIPT}: the Windows headers give other bytes than the stand-in headers (${OUT} vs ${LINUX_RES})")
endif()
