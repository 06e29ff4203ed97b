# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): gives each .deb the Installed-Size
# of its files (deb_installed_size.sh says why cpack's own count is wrong).
foreach(_vostrel_deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _vostrel_deb MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND bash "${CPACK_VOSTREL_LINUX_DIST_DIR}/deb_installed_size.sh" "${_vostrel_deb}"
                  RESULT_VARIABLE _vostrel_result)
  if(NOT _vostrel_result EQUAL 0)
    message(FATAL_ERROR "could not set the Installed-Size of ${_vostrel_deb}")
  endif()
endforeach()
