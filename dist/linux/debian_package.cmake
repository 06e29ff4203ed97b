# The Debian packages (scripts/package.sh): the components of the install rules as two packages,
# vostrelntester (the tester and the command-line tools) and vostrelntester-simulators, under /usr, the
# binaries stripped, the dependencies read from the binaries by dpkg-shlibdeps.
#
# One version everywhere: project()'s three fields, and the Debian revision from the first entry of
# debian/changelog, whose upstream part must be the same version.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/debian/changelog" _vostrel_changelog_head LIMIT_COUNT 1)
if(NOT _vostrel_changelog_head MATCHES "^vostrelntester \\(([0-9.]+)-([0-9]+)\\)")
  message(FATAL_ERROR "dist/linux/debian/changelog: the first line names no version with a Debian revision "
                      "(vostrelntester (<version>-<revision>) ...)")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "dist/linux/debian/changelog starts with ${CMAKE_MATCH_1}, project() says "
                      "${PROJECT_VERSION}: add a change log entry for ${PROJECT_VERSION}")
endif()
set(VOSTREL_DEBIAN_REVISION "${CMAKE_MATCH_2}")

set(CPACK_PACKAGE_NAME vostrelntester)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${VOSTREL_DEBIAN_REVISION}")
set(CPACK_PACKAGE_VENDOR "vostrelntester maintainers")
# The project has no public mailbox: the reserved top-level domain .invalid says so instead of inventing one.
set(CPACK_PACKAGE_CONTACT "vostrelntester maintainers <maintainers@vostrelntester.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tester simulators)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_TESTER_PACKAGE_NAME vostrelntester)
set(CPACK_COMPONENT_TESTER_DESCRIPTION "test tool for the telephony driver's login record exchange
A desktop dialog that shows the login record which the telephony driver
publishes in shared memory and exercises the driver's named events and the
companion program. The command-line tools vostrelctl and vostrel-read read,
watch and request the record and wait for values in it without a display.
.
The simulated driver and companion are in vostrelntester-simulators.")
# The completion is sourced by bash-completion; libsystemd is loaded when a login session is first asked
# for, so dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_TESTER_PACKAGE_RECOMMENDS "bash-completion, libsystemd0")
set(CPACK_DEBIAN_TESTER_PACKAGE_SUGGESTS "vostrelntester-simulators, xvfb")

set(CPACK_DEBIAN_SIMULATORS_PACKAGE_NAME vostrelntester-simulators)
set(CPACK_COMPONENT_SIMULATORS_DESCRIPTION "simulated telephony driver and companion for vostrelntester
Stand-ins for the telephony driver and its companion program that act on
the same named objects: vostrel-driver-sim publishes a login record and
answers requests for fresh data; vostreln3.exe waits for the shutdown
notice. For testing vostrelntester and vostrelctl on a machine without the
real driver; do not install them beside the real companion.")
set(CPACK_DEBIAN_SIMULATORS_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_SIMULATORS_PACKAGE_RECOMMENDS "vostrelntester")
# cpack counts a linked program once for its file and once for each link to it; the packages say what
# their files take instead.
set(CPACK_VOSTREL_LINUX_DIST_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/deb_installed_size.cmake")
include(CPack)
