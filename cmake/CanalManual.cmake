# Whether the HTML rendering of the reference manual (docs/manual.md) is
# built: it needs pandoc, canal does not. CANAL_MANUAL is AUTO (the default:
# built when pandoc is found), ON (built; pandoc missing is an error) or OFF.
# The decision is CANAL_BUILD_MANUAL; CANAL_PANDOC is the program.
include(CanalFeature)

canal_feature_option(CANAL_MANUAL
    "Build the HTML manual (needs pandoc): AUTO when pandoc is found, ON always (pandoc required), OFF never")
if(NOT CANAL_MANUAL_WANTED STREQUAL "OFF")
  find_program(CANAL_PANDOC pandoc)
endif()
canal_feature_decision(CANAL_BUILD_MANUAL CANAL_MANUAL "${CANAL_PANDOC}"
  PART "HTML manual" FOUND_AS "${CANAL_PANDOC}" NEEDS pandoc
  GET "install pandoc (scripts/install-dependencies --all installs it)"
  WITHOUT "build without the HTML manual (docs/manual.md reads as it is)")
