# The desktop entry lists a URL scheme handler for each sharing service whose
# identifier is set, and none for an unset or unusable one; each generated entry
# passes desktop-file-validate.
#   cmake -DTEMPLATE=... -DMODULE=.../DesktopEntry.cmake -DWORK_DIR=... -P DesktopEntrySchemes.cmake
cmake_policy(SET CMP0007 NEW)
include(${MODULE})
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message("desktop-file-validate is not installed")
  cmake_language(EXIT 77)
endif()
file(REMOVE_RECURSE ${WORK_DIR})

# name | Facebook id | WeChat id | scheme handlers expected (comma-separated, or -)
set(cases
  "none|||-"
  "facebook|1234567890||x-scheme-handler/fb1234567890"
  "wechat||wx0123456789abcdef|x-scheme-handler/wx0123456789abcdef"
  "both|42|wxABCDEF0123456789|x-scheme-handler/fb42,x-scheme-handler/wxabcdef0123456789"
  "unusable|12 34|wx_bad|-")
set(failures 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 facebook)
  list(GET fields 2 wechat)
  list(GET fields 3 expected)
  set(out ${WORK_DIR}/${name}/org.sunvale.Sunvale.desktop)
  sunvale_desktop_entry(${TEMPLATE} ${out} org.sunvale.Sunvale "${facebook}" "${wechat}")
  file(READ ${out} entry)
  string(REGEX MATCH "\nMimeType=[^\n]*" mime_line "${entry}")
  string(REGEX MATCHALL "x-scheme-handler/[^;]*" handlers "${mime_line}")
  list(JOIN handlers "," got)
  if(got STREQUAL "")
    set(got "-")
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${name}: scheme handlers ${got}, expected ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
  if(NOT mime_line MATCHES "image/jpeg;" OR NOT mime_line MATCHES "application/x-sunvale-recipe;")
    message(SEND_ERROR "${name}: the picture and recipe types are missing: ${mime_line}")
    math(EXPR failures "${failures} + 1")
  endif()
  execute_process(COMMAND ${VALIDATE} ${out} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: desktop-file-validate failed:\n${log}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} failure(s)")
endif()
