# One place for the compile options every target of ours gets.
# -ffp-contract=off: no fused multiply-add and no contraction, so that each
# product and sum is rounded once, as the stored results require.
# -fno-fast-math is the default; it is stated so that no toolchain file turns it on.
# -frounding-math: the compiler may not assume round-to-nearest, so it neither
# folds at compile time an operation whose result is inexact (its result
# depends on the rounding in force) nor moves or drops one as if the rounding
# could not change: each such operation runs where it is written, under the
# extended unit's settings of that moment, and raises its exception flags at
# run time, where the checks for overflow and invalid operations read them.
function(diedre_target_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>
    -Wcast-align -Wnull-dereference
    -ffp-contract=off -fno-fast-math -frounding-math)
  if(DIEDRE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
