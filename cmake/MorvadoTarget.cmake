# Settings every target of our own shares: warnings on, ccache-friendly.
function(morvado_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
