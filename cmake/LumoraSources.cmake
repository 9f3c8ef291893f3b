# Source lists are gathered by folder so that a new file joins its library
# without editing a CMakeLists.txt; CONFIGURE_DEPENDS re-globs on each build.
function(lumora_glob out)
  set(files)
  foreach(pattern IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${pattern})
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
