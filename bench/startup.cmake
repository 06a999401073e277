# Start-up cost of the window beside a bare Qt window with the same controls:
# a probe and the bare window; bench/startup/run.sh runs them under Xvfb.
find_package(X11)
if(X11_FOUND)
  find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets)
  add_executable(startup_bare_window startup/bare.cpp startup/bare.qrc)
  set_target_properties(startup_bare_window PROPERTIES AUTORCC ON)
  target_link_libraries(startup_bare_window PRIVATE Qt6::Widgets)
  diedre_target_options(startup_bare_window)

  add_executable(startup_probe startup/probe.cpp)
  target_link_libraries(startup_probe PRIVATE X11::X11)
  diedre_target_options(startup_probe)
else()
  message(STATUS "bench/startup: no Xlib headers, start-up probe not built")
endif()
