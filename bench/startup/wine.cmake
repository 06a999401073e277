# Start to first paint of the Windows window under Wine: a probe that starts
# diedre.exe and watches the screen; bench/startup/wine.sh runs it.
add_executable(wine_startup_probe EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/wine_probe.cpp)
target_compile_definitions(wine_startup_probe PRIVATE UNICODE _UNICODE)
target_link_options(wine_startup_probe PRIVATE -municode -static)
target_link_libraries(wine_startup_probe PRIVATE user32 gdi32)
set_target_properties(wine_startup_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
diedre_target_options(wine_startup_probe)
