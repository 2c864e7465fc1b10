# What `cmake --install` and the Debian package install besides the programs
# and the HTML manual (each installed by its folder): the manual pages and,
# under share/doc/canal, the README, the examples, the copyright and the
# changelog.
#
# The manual pages and the changelog are compressed as Debian wants them,
# with gzip -9n (no name and no time stamp: the same bytes on every build).

set(canal_man_pages ${PROJECT_SOURCE_DIR}/man/canal.1)
if(CANAL_BUILD_RESULTS)
  list(APPEND canal_man_pages ${PROJECT_SOURCE_DIR}/man/canal-results.1)
endif()
if(CANAL_BUILD_SWEEP)
  list(APPEND canal_man_pages ${PROJECT_SOURCE_DIR}/man/canal-sweep.1)
endif()

find_program(CANAL_GZIP gzip)
set(canal_compressed_dir ${PROJECT_BINARY_DIR}/compressed)
set(canal_compressed)

# canal_install_compressed(<file> <destination> [<name>]): installs <file>
# as <destination>/<name>.gz (<name> is the file's own name by default), or
# as it is where gzip is missing.
function(canal_install_compressed file destination)
  get_filename_component(name ${file} NAME)
  if(ARGC GREATER 2)
    set(name ${ARGV2})
  endif()
  if(NOT CANAL_GZIP)
    install(FILES ${file} DESTINATION ${destination} RENAME ${name})
    return()
  endif()
  set(copy ${canal_compressed_dir}/${destination}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
    COMMAND ${CANAL_GZIP} -9nf ${copy}
    DEPENDS ${file}
    COMMENT "Compressing ${name}"
    VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${destination})
  set(canal_compressed ${canal_compressed} ${copy}.gz PARENT_SCOPE)
endfunction()

foreach(page IN LISTS canal_man_pages)
  canal_install_compressed(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
canal_install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
add_custom_target(canal_compressed_docs ALL DEPENDS ${canal_compressed})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The maintainer of the Debian package is the contact of its copyright file.
set(CANAL_PACKAGE_MAINTAINER "canal developers <canal-maintainers@example.org>" CACHE STRING
    "Maintainer field of the Debian package, and Upstream-Contact of its copyright file")

# The copyright file in Debian's machine-readable format, made from LICENSE:
# its copyright line, and the licence text indented by one blank with its
# empty lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE canal_license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" canal_copyright_line "${canal_license}")
set(CANAL_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${canal_license}" "Permission" canal_text_start)
string(SUBSTRING "${canal_license}" ${canal_text_start} -1 canal_license)
string(STRIP "${canal_license}" canal_license)
string(REPLACE "\n\n" "\n.\n" canal_license "${canal_license}")
string(REPLACE "\n" "\n " canal_license "${canal_license}")
set(CANAL_LICENSE_TEXT " ${canal_license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
