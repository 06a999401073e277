# Sourced by the scripts that compare two builds (run from the top of the
# tree): the folders they use when none is named. The native build is the
# gcc preset's (x87 engine, -O2, RelWithDebInfo); the others are their
# presets' folders.
# shellcheck shell=bash
# shellcheck disable=SC2034  # read by the script that sources this one
diedre_native_build=build/gcc
diedre_windows_build=build/windows
diedre_wasm_build=build/wasm
diedre_soft_build=build/soft
