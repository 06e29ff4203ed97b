# The Debian package (scripts/package.sh): everything that the install rules in dist/ put under /usr, the
# binaries stripped, the dependencies read from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vostrelntester)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "vostrelntester maintainers")
set(CPACK_PACKAGE_CONTACT "vostrelntester maintainers <maintainers@users.noreply.c-seed-caea0135.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test tool for the telephony driver's login record exchange")
set(CPACK_PACKAGE_DESCRIPTION "\
A desktop dialog that shows the login record which the telephony driver
publishes in shared memory and exercises the driver's named events and the
companion program. The command-line tools vostrelctl and vostrel-read read,
watch and request the record and wait for values in it without a display;
simulators of the driver and of the companion come with the package.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
