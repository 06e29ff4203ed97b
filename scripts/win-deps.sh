#!/usr/bin/env bash
# Builds the static mingw-w64 libraries that the Windows build links (TinyXML, Crypto++, GoogleTest) from
# Debian's own source packages, into the user's cache folder (${XDG_CACHE_HOME:-~/.cache}/vostrel/win-deps/
# <versions>/), and points build/win-deps/current at it. The prefix is keyed by the source package and
# compiler versions: a second run with the same versions, from this tree or a fresh clone, only checks them. nlohmann-json is header-only: the prefix holds links to Debian's headers and CMake files.
# Prints the prefix on success.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
triplet=x86_64-w64-mingw32
cxx=$triplet-g++-posix
ar=$triplet-gcc-ar-posix

# fonts-wine: Wine's own Tahoma-metric and Marlett faces (recommended by wine, which an install without
# recommends skips): without them dialogs fall back to the host's fonts and caption buttons draw letters.
# scripts/wine-env.sh links them into each prefix, as this Wine does not find them where they are installed.
# msitools: msibuild, which completes the installer package that wixl writes.
scripts/install-deps.sh --only ccache g++-mingw-w64-x86-64-posix wine wine64 fonts-wine wixl msitools dpkg-dev \
  nlohmann-json3-dev cmake ninja-build pkg-config unicode-data

if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi

# Source packages need a deb-src entry beside each Debian deb entry. Deb822 files (*.sources) get deb-src
# added to their Types line; one-line lists get a deb-src copy of each Debian deb line. Other vendors'
# entries are left alone: their source indexes may not exist.
add_deb_src() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk 'function flush(  i) {
           for (i = 1; i <= n; i++) {
             if (debian && lines[i] ~ /^Types:/ && lines[i] !~ /deb-src/) lines[i] = lines[i] " deb-src"
             print lines[i]
           }
           n = 0; debian = 0
         }
         /^[ \t]*$/ { flush(); print; next }
         { lines[++n] = $0; if ($0 ~ /^URIs:.*debian/) debian = 1 }
         END { flush() }' "$file" > "$root/build/apt-sources.tmp"
    cmp -s "$root/build/apt-sources.tmp" "$file" || "${sudo[@]}" cp "$root/build/apt-sources.tmp" "$file"
    rm -f "$root/build/apt-sources.tmp"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    local line src
    while IFS= read -r line; do
      [[ $line =~ ^deb[[:space:]]+(.*debian.*)$ ]] || continue
      src="deb-src ${BASH_REMATCH[1]}"
      grep -qxF "$src" "$file" || echo "$src" | "${sudo[@]}" tee -a "$file" >/dev/null
    done < <(cat "$file")
  done
}

if [[ -z $(apt-cache showsrc tinyxml 2>/dev/null) ]]; then
  mkdir -p "$root/build"
  add_deb_src
  echo "apt: reading the source indexes" >&2
  "${sudo[@]}" apt-get update -qq
fi

# The version apt-get source would fetch, from the name of its .dsc file.
source_version() {
  apt-get source --print-uris -qq "$1" | awk -v p="$1_" '$2 ~ /\.dsc$/ && index($2, p) == 1 {
    print substr($2, length(p) + 1, length($2) - length(p) - 4); exit }'
}
v_tinyxml=$(source_version tinyxml)
v_cryptopp=$(source_version libcrypto++)
v_gtest=$(source_version googletest)
v_json=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev)
v_gcc=$($cxx -dumpversion)
for v in "$v_tinyxml" "$v_cryptopp" "$v_gtest"; do
  [[ -n $v ]] || { echo "win-deps: no source package version found (deb-src entries?)" >&2; exit 1; }
done

key="tinyxml-$v_tinyxml+cryptopp-$v_cryptopp+gtest-$v_gtest+json-$v_json+gcc-$v_gcc"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vostrel/win-deps
prefix=$cache/${key//[^A-Za-z0-9.+_-]/_}
deps=$root/build/win-deps
mkdir -p "$cache" "$deps"
# One build at a time per cache: a second tree waits for the first and then finds the prefix complete.
exec 9>"$cache/.lock"
flock 9

# The package configuration files name their prefix by their own place, so the prefix still works after
# the clone is moved or the cache copied to another tree. Also run on a finished prefix: older caches
# held absolute paths.
relocatable_pkgconfig() {
  local pc
  for pc in "$prefix"/lib/pkgconfig/*.pc; do
    { printf '%s\n' 'prefix=${pcfiledir}/../..' 'libdir=${prefix}/lib' 'includedir=${prefix}/include'
      grep -Ev '^(prefix|exec_prefix|libdir|includedir)=' "$pc"; } > "$pc.new" && mv "$pc.new" "$pc"
  done
}

if [[ -f $prefix/.complete ]]; then
  relocatable_pkgconfig
  ln -sfn "$prefix" "$deps/current"
  echo "$prefix"
  exit 0
fi

work=$cache/work
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"/{include,lib/pkgconfig}
cd "$work"
echo "win-deps: fetching the sources of tinyxml $v_tinyxml, libcrypto++ $v_cryptopp, googletest $v_gtest" >&2
apt-get source -qq "tinyxml=$v_tinyxml" "libcrypto++=$v_cryptopp" "googletest=$v_gtest" >/dev/null 2>&1 ||
  apt-get source -q "tinyxml=$v_tinyxml" "libcrypto++=$v_cryptopp" "googletest=$v_gtest"

jobs=$(nproc)
# Compiles the given sources of one library in parallel with the flags before "--"; objects go to $PWD.
compile() {
  local -a flags=()
  while [[ $1 != -- ]]; do flags+=("$1"); shift; done
  shift
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f=$1; shift; o=$(basename "$f"); exec "$0" "$@" -c "$f" -o "${o%.*}.o"' "$cxx" {} "${flags[@]}" 2>&1 |
    sed 's/^/  /' >&2
  [[ ${PIPESTATUS[1]} -eq 0 ]]
}

# TinyXML: the four library files, with the STL interface that Debian's build also uses.
echo "win-deps: tinyxml" >&2
src=$(echo "$work"/tinyxml-*/)
mkdir -p "$work/obj-tinyxml" && cd "$work/obj-tinyxml"
compile -O2 -DTIXML_USE_STL -- "$src"/{tinyxml,tinystr,tinyxmlerror,tinyxmlparser}.cpp
$ar rcs "$prefix/lib/libtinyxml.a" ./*.o
cp "$src"/{tinyxml,tinystr}.h "$prefix/include/"
cat > "$prefix/lib/pkgconfig/tinyxml.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: TinyXml
Description: simple, small, C++ XML parser (static, mingw-w64)
Version: ${v_tinyxml%%-*}
Libs: -L\${libdir} -ltinyxml
Cflags: -I\${includedir} -DTIXML_USE_STL
EOF


# Crypto++: only the archive members that the project's use pulls in, read from a link map of the Linux
# tests against Debian's static archive (-Wl,-Map of passphrase_cipher_test and loginparams_test, the
# members named "libcrypto++.a(<file>.o)"): the ciphers, hashes, HMAC, modes and filters, hex, the OS
# random generator, and what those depend on. Four of them hold SIMD code paths that the library selects at
# run time; only those files are compiled for the instruction sets.
echo "win-deps: libcrypto++" >&2
src=$(echo "$work"/libcrypto++-*/)
cryptopp_files=(
  algparam allocate asn basecode cpu cryptlib default des dessp dll ec2n ecp filters fips140 gf2n gfpcrypt
  hex hmac hrtimer integer iterhash misc modes mqueue nbtheory oaep osrng pubkey queue randpool rdtables
  rijndael rng sha
)
cryptopp_flags=(-O2 -DNDEBUG -ffunction-sections -fdata-sections)
mkdir -p "$work/obj-cryptopp" && cd "$work/obj-cryptopp"
cryptopp_sources=("${cryptopp_files[@]/#/$src}")
compile "${cryptopp_flags[@]}" -- "${cryptopp_sources[@]/%/.cpp}"
compile "${cryptopp_flags[@]}" -msse4.2 -msha -- "$src/sha_simd.cpp" &
compile "${cryptopp_flags[@]}" -msse4.1 -maes -- "$src/rijndael_simd.cpp" &
compile "${cryptopp_flags[@]}" -mpclmul -- "$src/gf2n_simd.cpp" &
compile "${cryptopp_flags[@]}" -msse2 -- "$src/sse_simd.cpp" &
for job in $(jobs -p); do wait "$job"; done
$ar rcs "$prefix/lib/libcrypto++.a" ./*.o
mkdir -p "$prefix/include/cryptopp"
cp "$src"/*.h "$prefix/include/cryptopp/"
cat > "$prefix/lib/pkgconfig/libcrypto++.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: Crypto++
Description: Crypto++ cryptographic library, the part this project uses (static, mingw-w64)
Version: ${v_cryptopp%%+*}
Libs: -L\${libdir} -lcrypto++ -lbcrypt -ladvapi32
Cflags: -I\${includedir}
EOF

# GoogleTest through its own CMake build with this project's toolchain; the package configuration it
# installs is what find_package(GTest) finds in the cross build.
echo "win-deps: googletest" >&2
src=$(echo "$work"/googletest-*/)
cmake -S "$src" -B "$work/obj-googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
cmake --build "$work/obj-googletest" -j "$jobs" >/dev/null
cmake --install "$work/obj-googletest" >/dev/null

# nlohmann-json: Debian's headers and CMake package files, reached through the prefix only.
mkdir -p "$prefix/share/cmake/nlohmann_json"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
ln -sf /usr/share/cmake/nlohmann_json/*.cmake "$prefix/share/cmake/nlohmann_json/"

relocatable_pkgconfig
cd "$root"
rm -rf "$work"
touch "$prefix/.complete"
ln -sfn "$prefix" "$deps/current"
echo "$prefix"
