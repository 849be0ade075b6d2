# sunvale_screen_harness: the main screen on an emulated device, for the suites
# and the capture benchmark. Included from both, since either can be switched
# off; the first to include it defines the library.
if(NOT TARGET sunvale_screen_harness)
  add_library(sunvale_screen_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/MainScreenHarness.cpp)
  target_link_libraries(sunvale_screen_harness PUBLIC sunvale_app PRIVATE sunvale_warnings)
endif()
