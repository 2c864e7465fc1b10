# Whether canal-results, the results viewer, is built: it needs PLplot (found
# with pkg-config), canal does not. CANAL_RESULTS is AUTO (the default: built
# when PLplot is found), ON (built; PLplot missing is an error) or OFF. The
# decision is CANAL_BUILD_RESULTS; PkgConfig::PLPLOT is the library.
include(CanalFeature)

canal_feature_option(CANAL_RESULTS
    "Build canal-results (needs PLplot): AUTO when PLplot is found, ON always (PLplot required), OFF never")
if(NOT CANAL_RESULTS_WANTED STREQUAL "OFF")
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(PLPLOT QUIET IMPORTED_TARGET plplot-c++ plplot)
  endif()
endif()
canal_feature_decision(CANAL_BUILD_RESULTS CANAL_RESULTS "${PLPLOT_FOUND}"
  PART canal-results FOUND_AS "PLplot ${PLPLOT_plplot_VERSION}" NEEDS PLplot
  GET "install pkg-config, libplplot-dev and plplot-driver-cairo (scripts/install-dependencies installs them)"
  WITHOUT "build canal alone")
