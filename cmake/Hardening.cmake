# Debian's hardening flags (what dpkg-buildflags gives with hardening=+all):
# stack protector and clash protection, control-flow protection, format
# checks, fortified C library calls, a read-only relocation table bound at
# start-up. Sanitizer builds go without them: they instrument the same calls.

if(VANTOREL_SANITIZE STREQUAL "")
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                      -Wformat -Werror=format-security)
  # Fortified calls need an optimising build.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  # Position-independent executables, linked with -pie.
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
