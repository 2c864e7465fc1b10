# What `cmake --install` and the Windows package hold: canal.exe at the top
# of the folder, the answer files of the examples beside it, the README and
# the licence. `cpack` in the build folder (the ZIP generator) makes
# canal-<version>-windows-x86_64.zip of the same, in a folder of that name.
# canal.exe is linked statically: it needs only what every Windows has.

# The answer files only: the study files (*.toml) are canal-sweep's, which
# is not built for Windows.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples FILES_MATCHING PATTERN "*.txt")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME canal)
set(CPACK_PACKAGE_VENDOR "canal developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unsteady flow of a flood wave in a prismatic open channel")
set(CPACK_PACKAGE_FILE_NAME canal-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The program without its debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
