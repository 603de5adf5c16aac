#!/usr/bin/env bash
# CI on Debian 13 ("trixie"), from a Debian 12 machine: in a Debian 13 root
# kept in the cache (tools/debian-root.sh makes it once, with the packages
# below), builds the project with Qt 6 and runs the plain suite, the package
# checks included (the Qt 6 package is built, checked with lintian,
# installed, run and removed in the root). No sanitized build and no fuzzers:
# the Debian 12 run has those. Needs root (debootstrap, mounts, chroot).
#   PELTA_BUILD_DIR   the build folder (default build-debian13/)
#   PELTA_CACHE_DIR   where the root and the compiler cache are kept (default
#                     ~/.cache/pelta-devkit)
#   --prepare         only make the root when it is missing
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PELTA_BUILD_DIR:-$ROOT/build-debian13}"
export PELTA_QT_MAJOR=6
source "$ROOT/tools/ensure-packages.sh"

# Inside the root: the build and the suite.
if [ "${1:-}" = --inside ]; then
    echo "== Debian $(cat /etc/debian_version), $(g++ --version | head -n 1), Qt $(dpkg-query -W -f='${Version}' qt6-base-dev)"
    ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" ccache
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
    start=$SECONDS
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELTA_QT_MAJOR=6 -DPELTA_BUILD_TESTS=ON
    cmake --build "$BUILD" --parallel "$(nproc)"
    echo "== Built with Qt 6 in $((SECONDS - start)) s; the compiler cache: $(ccache --print-stats | awk -F'\t' '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 } $1 ~ /cache_miss$/ { misses += $2 } END { print hits + 0 " hits, " misses + 0 " misses" }')"
    start=$SECONDS
    (cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600)
    echo "== The plain suite and the package checks passed on Debian 13 with Qt 6 in $((SECONDS - start)) s"
    exit 0
fi

source "$ROOT/tools/debian-root.sh"
# What the root holds: the build with Qt 6, the package checks, the compiler
# cache. The same list every time, so the root is made once.
ROOT_PACKAGES=("${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" ccache)

start=$SECONDS
echo "== Debian 13 root for the Qt 6 build: ${ROOT_PACKAGES[*]}"
debian13=$(ensure_debian_root qt6 "${ROOT_PACKAGES[@]}")
echo "== Debian 13 root ready in $((SECONDS - start)) s: $debian13"
[ "${1:-}" = --prepare ] && exit 0

# The compiler cache is kept beside the root, for the next run.
export CCACHE_DIR="$PELTA_CACHE/ccache-debian13-qt6"
export CCACHE_BASEDIR="$ROOT" CCACHE_MAXSIZE=1G
mkdir -p "$CCACHE_DIR" "$BUILD"
# The root sees the checkout, the build folder and the cache at their own paths.
folders=("$ROOT" "$CCACHE_DIR")
[[ "$BUILD" == "$ROOT"/* ]] || folders+=("$BUILD")
(run_in_debian_root "$debian13" "${folders[@]}" -- bash "$ROOT/tools/test-debian13.sh" --inside)
echo "== Debian 13 stage done in $((SECONDS - start)) s"
