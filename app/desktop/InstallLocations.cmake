# For the install scripts: where an install puts the files that desktops and
# shells look for, and how it writes a compressed copy of a file.
#
# `prefix` is the tree, absolute also for a relative --prefix. A tree under
# /opt puts the desktop files in /usr/share (`data_dir`) and the launchers in
# /usr/bin (`launcher_dir`); any other tree keeps the desktop files in
# <prefix>/share and gets no launchers, its bin/ being the program's own
# folder. VANTOREL_LAUNCHER_DIR names another folder for the launchers.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(prefix MATCHES "^/opt/")
  set(data_dir /usr/share)
  set(launcher_dir /usr/bin)
else()
  set(data_dir "${prefix}/share")
  set(launcher_dir "")
endif()
if(DEFINED VANTOREL_LAUNCHER_DIR)
  set(launcher_dir "${VANTOREL_LAUNCHER_DIR}")
endif()

# Installs SOURCE compressed as DESTINATION/<its name>.gz, as Debian wants it:
# best compression, no name or time stamp in the header.
function(install_gzipped source destination work_dir)
  get_filename_component(name "${source}" NAME)
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${work_dir}/${name}.gz"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
  file(INSTALL "${work_dir}/${name}.gz" DESTINATION "${destination}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()
