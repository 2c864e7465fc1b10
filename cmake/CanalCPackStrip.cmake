# Run by cpack on the files it has installed for the package, before it
# packs them (CPACK_PRE_BUILD_SCRIPTS): strips every ELF file as Debian's
# dh_strip strips a program, the debug information and the sections that
# have no use at run time (.comment, .note) removed.
file(GLOB_RECURSE canal_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS canal_staged)
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(
      COMMAND "${CPACK_CANAL_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${CPACK_CANAL_STRIP} failed on ${file}")
    endif()
  endif()
endforeach()
