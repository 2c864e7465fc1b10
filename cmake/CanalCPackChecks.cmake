# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): the
# Depends field is derived from the binaries, so dpkg-shlibdeps must be there.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(CANAL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT CANAL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "cpack -G DEB derives Depends with dpkg-shlibdeps: install dpkg-dev "
                        "(scripts/install-dependencies installs everything).")
  endif()
endif()
