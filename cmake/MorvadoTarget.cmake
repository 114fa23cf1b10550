# Settings every target of our own shares: warnings on, ccache-friendly.
function(morvado_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Globbed targets: rerun moc when the file list changes. Ninja's moc step only
# knows the files it saw last time, so a new Q_OBJECT header would go unseen;
# dropping the step's timestamp at configure time makes it run again.
function(morvado_autogen_follows_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${ARGN}")
    file(WRITE ${list_file} "${ARGN}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
