# Installs the commands `vantorel` and `vantorel-cli` with their manual pages
# where a shell finds them (see InstallLocations.cmake); run at install time
# with VANTOREL_DESKTOP_SOURCE and VANTOREL_DESKTOP_BUILD set.

include("${VANTOREL_DESKTOP_SOURCE}/InstallLocations.cmake")
if(launcher_dir STREQUAL "")
  return()
endif()

# The folder as one word of a POSIX shell: single-quoted, each ' as '\''.
string(REPLACE "'" "'\\''" quoted "${prefix}/bin")
set(VANTOREL_BIN_DIR_SH "'${quoted}'")

foreach(command vantorel vantorel-cli)
  configure_file("${VANTOREL_DESKTOP_SOURCE}/${command}.sh.in" "${VANTOREL_DESKTOP_BUILD}/launcher/${command}" @ONLY)
  file(INSTALL "${VANTOREL_DESKTOP_BUILD}/launcher/${command}" DESTINATION "${launcher_dir}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  install_gzipped("${VANTOREL_DESKTOP_SOURCE}/${command}.1" "${data_dir}/man/man1" "${VANTOREL_DESKTOP_BUILD}")
endforeach()
