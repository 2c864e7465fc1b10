# The Debian package: `cpack -G DEB` in the build folder makes
# canal_<version>_<arch>.deb of what `cmake --install` installs, under /usr.
# scripts/check-package checks it (contents, lintian); .ci/run builds and
# checks it as a packager would (scripts/build-package).

# CANAL_PACKAGE_MAINTAINER, the Maintainer field, is set by CanalInstall.cmake
# (the copyright file names it too).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME canal)
set(CPACK_PACKAGE_VENDOR "canal developers")
set(CPACK_PACKAGE_CONTACT "${CANAL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY canal)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unsteady flow of a flood wave in a prismatic open channel")
set(CPACK_PACKAGE_DESCRIPTION [=[
canal computes how a flood wave travels down a channel of one trapezoidal
cross-section (rectangles and triangles included), in metric units. A short
dialogue at the console asks for the channel, a triangular flood hydrograph
entering upstream, the grid and the time step; the program marches the
de Saint-Venant equations with an explicit finite-difference scheme, checks
every step for a positive depth and for the Courant condition, and writes a
report of discharge, depth and velocity at three stations over time.]=])
if(CANAL_BUILD_RESULTS)
  string(APPEND CPACK_PACKAGE_DESCRIPTION [=[


canal-results reads that report: a summary of the peaks and of how the run
ended, the table as CSV, or a plot of the hydrographs (SVG, PNG or PDF).]=])
endif()
if(CANAL_BUILD_SWEEP)
  string(APPEND CPACK_PACKAGE_DESCRIPTION [=[


canal-sweep runs canal from a case file (TOML) of named answers, and a
study's many variants of it on every core or, planned as a list of jobs, with
GNU parallel or a Slurm job array; it writes one table of the peaks,
attenuations, flood volumes and endings of every variant.]=])
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CANAL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# The programs are stripped as dh_strip strips them; their debug information
# stays out of the package.
set(CPACK_CANAL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CanalCPackStrip.cmake)

# Depends: the libraries the programs are linked with, as dpkg-shlibdeps finds
# them in the binaries, and the one thing no binary names: PLplot loads its
# drawing devices at run time, and canal-results draws with the Cairo ones.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CANAL_BUILD_RESULTS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS plplot-driver-cairo)
endif()
# canal-sweep's planned sweeps are run by GNU parallel, when one wants it.
if(CANAL_BUILD_SWEEP)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS parallel)
endif()

# Checked when cpack runs, not when the project is configured: building needs
# no packaging tools.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CanalCPackChecks.cmake)

include(CPack)
