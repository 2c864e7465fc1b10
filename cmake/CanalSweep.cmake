# Whether canal-sweep, the runner of studies, is built: it needs toml++ (the
# case files), CLI11 (its command line) and NLopt's C++ library (the search
# of `fit`), canal does not. CANAL_SWEEP is AUTO (the default: built when all
# three are found), ON (built; any missing is an error) or OFF. The decision
# is CANAL_BUILD_SWEEP; the libraries are tomlplusplus::tomlplusplus,
# CLI11::CLI11 and NLopt::nlopt_cxx.

set(CANAL_SWEEP AUTO CACHE STRING
    "Build canal-sweep (needs toml++, CLI11 and NLopt): AUTO when all are found, ON always (all required), OFF never")
set_property(CACHE CANAL_SWEEP PROPERTY STRINGS AUTO ON OFF)

string(TOUPPER "${CANAL_SWEEP}" canal_sweep_wanted)
set(CANAL_BUILD_SWEEP OFF)
set(canal_get_sweep "install libtomlplusplus-dev, libcli11-dev and libnlopt-cxx-dev (scripts/install-dependencies installs them)")

if(canal_sweep_wanted STREQUAL "AUTO" OR CANAL_SWEEP)
  find_package(tomlplusplus QUIET)
  find_package(CLI11 QUIET)
  # Debian's libnlopt-dev and libnlopt-cxx-dev both install an NLoptConfig.cmake,
  # in cmake/nlopt and cmake/nlopt_cxx: the C++ one is asked for by its folder.
  find_package(NLoptCxx QUIET CONFIG NAMES nlopt_cxx CONFIGS NLoptConfig.cmake)
  set(canal_sweep_missing)
  if(NOT tomlplusplus_FOUND)
    list(APPEND canal_sweep_missing toml++)
  endif()
  if(NOT CLI11_FOUND)
    list(APPEND canal_sweep_missing CLI11)
  endif()
  if(NOT NLoptCxx_FOUND OR NOT TARGET NLopt::nlopt_cxx)
    list(APPEND canal_sweep_missing "NLopt (C++)")
  endif()
  list(JOIN canal_sweep_missing ", " canal_sweep_missing)
  if(NOT canal_sweep_missing)
    set(CANAL_BUILD_SWEEP ON)
    message(STATUS "canal-sweep: built (toml++ ${tomlplusplus_VERSION}, CLI11 ${CLI11_VERSION}, NLopt ${NLoptCxx_VERSION})")
  elseif(canal_sweep_wanted STREQUAL "AUTO")
    message(STATUS "canal-sweep: not built, ${canal_sweep_missing} not found; to build it, ${canal_get_sweep} and configure again")
  else()
    message(FATAL_ERROR "CANAL_SWEEP is ON but ${canal_sweep_missing} not found: ${canal_get_sweep}, "
                        "or configure with -DCANAL_SWEEP=AUTO (or OFF) to build without canal-sweep.")
  endif()
else()
  message(STATUS "canal-sweep: not built (CANAL_SWEEP is OFF)")
endif()
