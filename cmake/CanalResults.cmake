# Whether canal-results, the results viewer, is built: it needs PLplot (found
# with pkg-config), canal does not. CANAL_RESULTS is AUTO (the default: built
# when PLplot is found), ON (built; PLplot missing is an error) or OFF. The
# decision is CANAL_BUILD_RESULTS; PkgConfig::PLPLOT is the library.

set(CANAL_RESULTS AUTO CACHE STRING
    "Build canal-results (needs PLplot): AUTO when PLplot is found, ON always (PLplot required), OFF never")
set_property(CACHE CANAL_RESULTS PROPERTY STRINGS AUTO ON OFF)

string(TOUPPER "${CANAL_RESULTS}" canal_results_wanted)
set(CANAL_BUILD_RESULTS OFF)
set(canal_get_plplot "install pkg-config, libplplot-dev and plplot-driver-cairo (scripts/install-dependencies installs everything)")

if(canal_results_wanted STREQUAL "AUTO" OR CANAL_RESULTS)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(PLPLOT QUIET IMPORTED_TARGET plplot-c++ plplot)
  endif()
  if(PLPLOT_FOUND)
    set(CANAL_BUILD_RESULTS ON)
    message(STATUS "canal-results: built (PLplot ${PLPLOT_plplot_VERSION})")
  elseif(canal_results_wanted STREQUAL "AUTO")
    message(STATUS "canal-results: not built, PLplot not found; to build it, ${canal_get_plplot} and configure again")
  else()
    message(FATAL_ERROR "CANAL_RESULTS is ON but PLplot was not found: ${canal_get_plplot}, "
                        "or configure with -DCANAL_RESULTS=AUTO (or OFF) to build canal alone.")
  endif()
else()
  message(STATUS "canal-results: not built (CANAL_RESULTS is OFF)")
endif()
