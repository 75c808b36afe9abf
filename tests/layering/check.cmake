# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD_DIR=<build tree> -DPROBE=<probe> -DLIB=<library>
#       -DHEADER=<header> [-DSYMBOL=<symbol>] -P check.cmake
# Builds <PROBE>_with, which must succeed, then <PROBE>_alone, which links
# only LIB and must fail because HEADER is out of its reach: not found, or
# (when SYMBOL is given) found but with SYMBOL undefined at link time.
foreach(var BUILD_DIR PROBE LIB HEADER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check.cmake needs -D${var}=…")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}_with
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The probe does not build even with what it needs, so its failure on "
    "${LIB} alone would prove nothing:\n${out}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBE}_alone
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${LIB} reaches ${HEADER}: a program that needs it builds "
    "linking ${LIB} alone.\n${out}")
endif()
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(out MATCHES "${header_pattern}: No such file or directory")
  message(STATUS "${LIB} cannot reach ${HEADER}")
elseif(SYMBOL AND out MATCHES "undefined reference to [^\n]*${SYMBOL}")
  message(STATUS "${LIB} cannot reach ${HEADER}: its symbols are missing")
else()
  message(FATAL_ERROR "Building on ${LIB} alone failed, but not for want of ${HEADER}:\n${out}")
endif()
