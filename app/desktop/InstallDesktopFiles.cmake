# Installs the desktop entry and the program's icon in the hicolor sizes; run
# at install time with VANTOREL_DESKTOP_SOURCE and VANTOREL_DESKTOP_BUILD set.
#
# A tree installed under /opt puts them where desktops look for them, in
# /usr/share; any other prefix keeps them inside the tree, in <prefix>/share.
# The entry starts the program in its own folder, which its relative paths need.

# The entry names the program by its full path, also for a relative --prefix.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(prefix MATCHES "^/opt/")
  set(data_dir /usr/share)
else()
  set(data_dir "${prefix}/share")
endif()

set(VANTOREL_BIN_DIR "${prefix}/bin")
configure_file("${VANTOREL_DESKTOP_SOURCE}/vantorel.desktop.in" "${VANTOREL_DESKTOP_BUILD}/vantorel.desktop" @ONLY)
file(INSTALL "${VANTOREL_DESKTOP_BUILD}/vantorel.desktop" DESTINATION "${data_dir}/applications")

foreach(size 16 22 24 32 48 64 128 256)
  file(INSTALL "${VANTOREL_DESKTOP_SOURCE}/icons/vantorel-${size}.png"
       DESTINATION "${data_dir}/icons/hicolor/${size}x${size}/apps"
       RENAME vantorel.png)
endforeach()
