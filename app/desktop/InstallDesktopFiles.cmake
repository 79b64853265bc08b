# Installs the desktop entry and the program's icon in the hicolor sizes; run
# at install time with VANTOREL_DESKTOP_SOURCE and VANTOREL_DESKTOP_BUILD set.
# The entry starts the program in its own folder, which its relative paths need.

include("${VANTOREL_DESKTOP_SOURCE}/InstallLocations.cmake")

# A value of type string: backslash, line break, tab and carriage return escaped.
function(desktop_string_escape out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# One argument of Exec: quoted, the characters reserved inside quotes escaped
# and percent signs doubled; the whole then escaped as a string value.
function(desktop_exec_argument out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "`" "\\`" value "${value}")
  string(REPLACE "$" "\\$" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  desktop_string_escape(value "\"${value}\"")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

desktop_exec_argument(VANTOREL_DESKTOP_EXEC "${prefix}/bin/vantorel")
desktop_string_escape(VANTOREL_DESKTOP_PATH "${prefix}/bin")
configure_file("${VANTOREL_DESKTOP_SOURCE}/vantorel.desktop.in" "${VANTOREL_DESKTOP_BUILD}/vantorel.desktop" @ONLY)
file(INSTALL "${VANTOREL_DESKTOP_BUILD}/vantorel.desktop" DESTINATION "${data_dir}/applications")

foreach(size 16 22 24 32 48 64 128 256)
  file(INSTALL "${VANTOREL_DESKTOP_SOURCE}/icons/vantorel-${size}.png"
       DESTINATION "${data_dir}/icons/hicolor/${size}x${size}/apps"
       RENAME vantorel.png)
endforeach()
file(INSTALL "${VANTOREL_DESKTOP_SOURCE}/icons/vantorel.svg" DESTINATION "${data_dir}/icons/hicolor/scalable/apps")
