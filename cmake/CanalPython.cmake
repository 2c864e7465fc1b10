# Whether the Python package `canal` (python/) is built: a compiled extension
# over canal-sweep's and canal-results' libraries, so it needs canal-sweep
# and pybind11 (Debian's pybind11-dev, with python3-dev for the interpreter's
# headers). CANAL_PYTHON is AUTO (the default: built when both are there),
# ON (built; anything missing is an error) or OFF. The decision is
# CANAL_BUILD_PYTHON.
#
# The interpreter is Debian's /usr/bin/python3 unless Python_EXECUTABLE says
# otherwise: another python3 first on the PATH has not Debian's packages
# (numpy, pandas, matplotlib) the package and its tests use.
#
# Not under the sanitizers: an extension built with them cannot be loaded
# into an interpreter built without.
include(CanalFeature)

canal_feature_option(CANAL_PYTHON
    "Build the Python package canal (needs canal-sweep and pybind11): AUTO when found, ON always, OFF never")
set(CANAL_BUILD_PYTHON OFF)
if(CANAL_SANITIZE AND NOT CANAL_PYTHON_WANTED STREQUAL "OFF")
  if(CANAL_PYTHON_WANTED STREQUAL "ON")
    message(FATAL_ERROR "CANAL_PYTHON is ON but the build is under the sanitizers (CANAL_SANITIZE): "
                        "configure with -DCANAL_PYTHON=AUTO (or OFF) to build without the Python package.")
  endif()
  message(STATUS "the Python package canal: not built under the sanitizers")
  return()
endif()
set(canal_python_found OFF)
set(canal_python_missing "canal-sweep")
if(NOT CANAL_PYTHON_WANTED STREQUAL "OFF" AND CANAL_BUILD_SWEEP)
  if(NOT Python_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter of the package canal")
  endif()
  find_package(Python 3 QUIET COMPONENTS Interpreter Development.Module)
  set(canal_python_missing "pybind11 or the Python headers")
  if(Python_FOUND)
    set(PYBIND11_FINDPYTHON ON)
    find_package(pybind11 CONFIG QUIET)
    if(pybind11_FOUND)
      set(canal_python_found ON)
    endif()
  endif()
endif()
canal_feature_decision(CANAL_BUILD_PYTHON CANAL_PYTHON "${canal_python_found}"
  PART "the Python package canal" FOUND_AS "pybind11 ${pybind11_VERSION}, ${Python_EXECUTABLE}"
  NEEDS "${canal_python_missing}"
  GET "install pybind11-dev and python3-dev (scripts/install-dependencies installs them) and build canal-sweep"
  WITHOUT "build without it")
