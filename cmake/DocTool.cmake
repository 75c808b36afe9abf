# SPDX-License-Identifier: GPL-3.0-or-later
# Build-time helper, run as cmake -D MODE=... -P DocTool.cmake:
#   MODE=gzip   IN=<file> OUT=<file.gz>
#     compresses as Debian wants it: gzip -n -9, no name or time stamp, so the
#     result depends on the contents alone;
#   MODE=guide  IN=<handbook.md> OUT=<guide.html> CMARK=<cmark-gfm> TITLE=<title>
#               LANG=<language code>
#     the user guide: the handbook turned into one HTML page (tables included)
#     in the handbook's language.

if(MODE STREQUAL "gzip")
  execute_process(COMMAND gzip -n -9 -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${IN}: ${status}")
  endif()
elseif(MODE STREQUAL "guide")
  if(NOT LANG)
    message(FATAL_ERROR "DocTool.cmake: MODE=guide needs LANG")
  endif()
  execute_process(COMMAND "${CMARK}" --extension table --to html "${IN}"
    OUTPUT_VARIABLE body RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CMARK} ${IN}: ${status}")
  endif()
  file(WRITE "${OUT}" "<!DOCTYPE html>
<html lang=\"${LANG}\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${TITLE}</title>
<style>
body { max-width: 52em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.4; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; text-align: left; }
pre { background: #f3f3f3; padding: 0.5em; overflow-x: auto; }
</style>
</head>
<body>
${body}</body>
</html>
")
else()
  message(FATAL_ERROR "DocTool.cmake: unknown MODE '${MODE}'")
endif()
