# What `cmake --install` and the Windows package hold: canal.exe at the top
# of the folder, the answer files of the examples beside it, a README for
# Windows, the HTML manual (docs/CMakeLists.txt installs it, when it is
# built) and the licence. The texts have Windows' CR LF line ends, so that
# Notepad shows them as they are. `cpack` in the build folder (the ZIP
# generator) makes canal-<version>-windows-x86_64.zip of the same, in a
# folder of that name. canal.exe is linked statically: it needs only what
# every Windows has.

set(canal_windows_texts ${PROJECT_BINARY_DIR}/windows-texts)

# The answer files only: the study files (*.toml) are canal-sweep's, which
# is not built for Windows. canal reads CR LF answers as it reads LF ones.
file(GLOB canal_windows_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.txt)
foreach(example IN LISTS canal_windows_examples)
  get_filename_component(name ${example} NAME)
  configure_file(${example} ${canal_windows_texts}/examples/${name} @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${canal_windows_texts}/examples/${name} DESTINATION examples)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${canal_windows_texts}/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${canal_windows_texts}/README.txt DESTINATION .)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${canal_windows_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${canal_windows_texts}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME canal)
set(CPACK_PACKAGE_VENDOR "canal developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "unsteady flow of a flood wave in a prismatic open channel")
set(CPACK_PACKAGE_FILE_NAME canal-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The program without its debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
