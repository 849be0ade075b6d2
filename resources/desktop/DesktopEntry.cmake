# sunvale_desktop_entry(TEMPLATE OUTPUT APP_ID FACEBOOK_ID WECHAT_ID)
# Writes the desktop entry from its template: the picture formats the app opens,
# its recipe, and a URL scheme handler for each sharing service whose identifier
# is set ("fb" + the Facebook identifier; the WeChat identifier itself). A URL
# scheme is letters, digits, "+", "-" and "."; an identifier that would make
# anything else is left out with a warning rather than written into a broken
# entry. Also usable from a `cmake -P` script.
function(sunvale_desktop_entry template output app_id facebook_id wechat_id)
  set(mime_types image/jpeg image/png image/bmp image/gif image/webp image/tiff application/x-sunvale-recipe)
  foreach(service FACEBOOK WECHAT)
    if(service STREQUAL "FACEBOOK")
      set(id "${facebook_id}")
      set(scheme "fb${id}")
    else()
      set(id "${wechat_id}")
      set(scheme "${id}")
    endif()
    if(id STREQUAL "")
      continue()
    endif()
    string(TOLOWER "${scheme}" scheme)
    if(scheme MATCHES "^[a-z][a-z0-9+.-]*$")
      list(APPEND mime_types "x-scheme-handler/${scheme}")
    else()
      message(WARNING "The ${service} application identifier does not make a URL scheme; its handler is not listed")
    endif()
  endforeach()
  list(JOIN mime_types ";" SUNVALE_DESKTOP_MIME_TYPES)
  string(APPEND SUNVALE_DESKTOP_MIME_TYPES ";")
  set(SUNVALE_APP_ID "${app_id}")
  configure_file(${template} ${output} @ONLY)
endfunction()
