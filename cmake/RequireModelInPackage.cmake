# Run by cpack on the staged tree: a package without its model would install a
# program that cannot make an icon.
set(model "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/Models/nano.ckpt")
if(NOT EXISTS "${model}")
  message(FATAL_ERROR "The package needs the icon model: build it with scripts/build-model "
                      "into the file VANTOREL_MODEL_FILE names, then run cpack again.")
endif()
