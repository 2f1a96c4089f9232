#!/usr/bin/env bash
# Builds the Debian package build-deb/orrindale_<version>_<arch>.deb: a Release
# build of the window and orrindale-cli with Debian's usual compiler and linker
# flags (hardening included), packed by CPack. Reuses build-deb/ between runs.
#   scripts/build-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."

out=build-deb
# Debian's own flags, as a package built by its tools would get them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DORRINDALE_BUILD_TESTS=OFF \
    -DORRINDALE_BUILD_GUI=ON >/dev/null
cmake --build "$out" --parallel "$(nproc)"
rm -f "$out"/orrindale_*.deb
(cd "$out" && cpack -G DEB)
deb=$(ls "$out"/orrindale_*.deb)
echo "Built $deb"
