# cmake -DBUILD_DIR=<build tree> -DLIB=<library> -P check.cmake
# Builds layering_<LIB>_with_widgets, which must succeed, then
# layering_<LIB>_alone, which must fail because Qt Widgets is out of reach:
# its header not found, or its symbols undefined at link time.
foreach(var BUILD_DIR LIB)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check.cmake needs -D${var}=…")
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layering_${LIB}_with_widgets
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The probe does not build even with Qt Widgets, so its failure on "
    "${LIB} alone would prove nothing:\n${out}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layering_${LIB}_alone
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "${LIB} reaches Qt Widgets: a program that needs them builds "
    "linking ${LIB} alone.\n${out}")
endif()
if(NOT out MATCHES "QWidget: No such file or directory"
   AND NOT out MATCHES "undefined reference to [^\n]*QWidget")
  message(FATAL_ERROR "Building on ${LIB} alone failed, but not for want of Qt Widgets:\n${out}")
endif()
message(STATUS "${LIB} cannot reach Qt Widgets")
