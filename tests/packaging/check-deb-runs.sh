#!/usr/bin/env bash
# Unpacks the package into a scratch folder and runs what it holds: each
# program that has a version option says the project's version (the window
# needs no display for it), the others show their help; the simulated kit
# also serves a port. The manual pages, menu entry, icon, metadata and udev
# rule sit where the system looks for them.
#
# check-deb-runs.sh DEB_DIR ROOT VERSION APP_ID PROGRAM...
set -euo pipefail

debs=("$1"/*.deb)
root=$2 version=$3 appId=$4
shift 4
programs=("$@")
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

rm -rf "$root"
mkdir -p "$root"
dpkg-deb -x "${debs[0]}" "$root"

export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'
for program in "${programs[@]}"; do
    binary=$root/usr/bin/$program
    if [ ! -x "$binary" ]; then
        fail "usr/bin/$program is missing"
        continue
    fi
    if ! help=$("$binary" --help 2>/dev/null) || [[ "$help" != Usage:* ]]; then
        fail "$program --help: $help"
        continue
    fi
    # A version option without a value is the program's own version.
    if grep -Eq '^ +(-v, )?--version +[^<]' <<<"$help"; then
        said=$("$binary" --version 2>/dev/null) || fail "$program --version failed"
        [[ "$said" == *" $version" ]] || fail "$program --version says \"$said\", not $version"
        echo "$program --version: $said"
    else
        echo "$program --help: $(head -n 1 <<<"$help")"
    fi
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no manual page for $program"
done

# The simulated kit serves a pseudo-terminal and names it on its first line.
sim=$root/usr/bin/pelta-devkit-sim
if [ -x "$sim" ]; then
    port=$(timeout 2 "$sim" | head -n 1 || true)
    [[ "$port" == /dev/* ]] || fail "pelta-devkit-sim served no port: \"$port\""
    echo "pelta-devkit-sim serves $port"
fi

for file in "usr/share/applications/$appId.desktop" \
            "usr/share/icons/hicolor/256x256/apps/$appId.png" \
            "usr/share/icons/hicolor/scalable/apps/$appId.svg" \
            "usr/share/metainfo/$appId.metainfo.xml" \
            usr/lib/udev/rules.d/70-pelta-devkit.rules \
            usr/share/doc/pelta-devkit-control/copyright \
            usr/share/doc/pelta-devkit-control/changelog.gz; do
    [ -f "$root/$file" ] || fail "$file is missing"
done

exit $status
