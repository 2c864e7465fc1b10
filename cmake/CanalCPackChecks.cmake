# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): the
# Depends field is derived from the binaries, with dpkg-shlibdeps on the
# files that `file` finds to be programs, so both must be there.
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool IN ITEMS dpkg-shlibdeps:dpkg-dev file:file)
    string(REPLACE ":" ";" tool "${tool}")
    list(GET tool 0 program)
    list(GET tool 1 package)
    find_program(CANAL_TOOL_${program} ${program})
    if(NOT CANAL_TOOL_${program})
      message(FATAL_ERROR "cpack -G DEB derives Depends with ${program}: install ${package} "
                          "(scripts/install-dependencies --all installs it).")
    endif()
  endforeach()
endif()
