#!/usr/bin/env bash
# Builds the Debian package, build-package/vizidev_<version>_<arch>.deb: a
# release build of the game alone (no tests, no benchmarks) with Debian's
# hardening flags, installed under /usr.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

# CMake reads CXXFLAGS and LDFLAGS from the environment when it first
# configures a build folder, but not CPPFLAGS (where _FORTIFY_SOURCE is).
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
export LDFLAGS="$LDFLAGS -Wl,-z,now"

build=$root/build-package
rm -rf "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DVIZIDEV_BUILD_TESTS=OFF -DVIZIDEV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/vizidev_*.deb
