# One place for the compile options every target of ours gets.
# -ffp-contract=off: no fused multiply-add and no contraction, so that each
# product and sum is rounded once, as the stored results require.
# -fno-fast-math is the default; it is stated so that no toolchain file turns it on.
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
