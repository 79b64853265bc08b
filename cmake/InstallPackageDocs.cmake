# Installs the package's machine-readable copyright file and its changelog in
# <data folder>/doc/vantorel; run at install time with VANTOREL_DESKTOP_SOURCE,
# VANTOREL_PACKAGE_SOURCE and VANTOREL_PACKAGE_BUILD set.

include("${VANTOREL_DESKTOP_SOURCE}/InstallLocations.cmake")

set(doc_dir "${data_dir}/doc/vantorel")
file(INSTALL "${VANTOREL_PACKAGE_SOURCE}/copyright" DESTINATION "${doc_dir}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install_gzipped("${VANTOREL_PACKAGE_SOURCE}/changelog" "${doc_dir}" "${VANTOREL_PACKAGE_BUILD}")
