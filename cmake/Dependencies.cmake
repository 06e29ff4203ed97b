# The libraries every build uses, found once here for all folders; what only one backend needs (libsystemd,
# Qt, Fontconfig) its backend.cmake finds. GLOBAL, so that folders added later (tests, fuzz targets) link
# them too.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# The record's XML form.
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET GLOBAL tinyxml)
# Its static archive where one is installed, as for Crypto++ below: the shared library is loaded,
# relocated and bound call by call (it is not linked for immediate binding) at every start of a one-shot
# `vostrelctl show`, for the parser alone.
find_library(TINYXML_STATIC_LIBRARY libtinyxml.a HINTS ${TINYXML_LIBRARY_DIRS} NO_CACHE)
if(TINYXML_STATIC_LIBRARY)
  set_property(TARGET PkgConfig::TINYXML PROPERTY INTERFACE_LINK_LIBRARIES "${TINYXML_STATIC_LIBRARY}")
endif()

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
