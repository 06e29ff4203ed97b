# The libraries every build uses, found once here for all folders; what only one backend needs (libsystemd,
# Qt, Fontconfig) its backend.cmake finds. GLOBAL, so that folders added later (tests, fuzz targets) link
# them too.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# The record's XML form.
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET GLOBAL tinyxml)
# Its shared library, though a one-shot `vostrelctl show` starts faster with the static archive (the shared
# one is loaded, relocated and bound call by call): the parser reads what another program wrote, so the
# distribution's fixes to it must reach the tool without a rebuild, and Debian's checks refuse a package
# that embeds it (lintian: embedded-library).

# The passphrase cipher and the digest of over-long object names. Its static archive where one is
# installed: loading the shared library (its initialisers and thousands of relocations) cost the tester
# about 3.5 ms and 2 MiB of resident memory at every start, for the few primitives it uses.
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET GLOBAL libcrypto++)
find_library(CRYPTOPP_STATIC_LIBRARY libcrypto++.a HINTS ${CRYPTOPP_LIBRARY_DIRS} NO_CACHE)
if(CRYPTOPP_STATIC_LIBRARY)
  set_property(TARGET PkgConfig::CRYPTOPP PROPERTY INTERFACE_LINK_LIBRARIES "${CRYPTOPP_STATIC_LIBRARY}")
endif()

# vostrelctl's JSON output.
find_package(nlohmann_json 3 REQUIRED)

if(VOSTREL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
