# The real window under an X server that the test starts itself; skipped
# (77) only when Xvfb is missing.
add_test(NAME e2e_window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run.sh $<TARGET_FILE:diedre>
          ${CMAKE_CURRENT_BINARY_DIR}/window-screenshot.png)
set_tests_properties(e2e_window PROPERTIES
  LABELS "e2e;gui"
  TIMEOUT 120
  SKIP_RETURN_CODE 77)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  # Cross-built (arm64 under qemu-user): drive.py starts the window through it.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "|" _window_emulator)
  set_tests_properties(e2e_window PROPERTIES ENVIRONMENT "DIEDRE_EMULATOR=${_window_emulator}")
endif()
