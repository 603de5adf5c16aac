#!/usr/bin/env bash
# Builds the Debian package from the build folder as a user would (cpack -G DEB)
# into a scratch folder, and checks its name and its control fields: version,
# section, maintainer, the dependencies that dpkg-shlibdeps found in the
# programs, and the scripts that load and unload the udev rule.
#
# build-deb.sh CPACK BUILD_DIR OUT_DIR VERSION VENDOR_ID
set -euo pipefail

cpack=$1 build=$2 out=$3 version=$4 vendor=$5
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

rm -rf "$out"
mkdir -p "$out"
(cd "$build" && "$cpack" -G DEB -B "$out")

deb=$out/pelta-devkit-control_${version}_$(dpkg --print-architecture).deb
if [ ! -f "$deb" ]; then
    ls -l "$out" >&2
    echo "FAIL: no $deb" >&2
    exit 1
fi
dpkg-deb --info "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pelta-devkit-control ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"

# Depends names the package that holds each library a program links, as this
# system names it (Debian 13 and Ubuntu 24.04 renamed Qt 5's libqt5core5a to
# libqt5core5t64, for example), and the Qt libraries are among them.
unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
depends=", $(field Depends)"
# The package that holds a library file, under either of the paths that a
# merged /usr gives it.
owner() {
    local path candidate
    for path in "$1" "$(readlink -f "$1")"; do
        for candidate in "$path" "/usr$path" "${path#/usr}"; do
            dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
        done
    done
    return 1
}
linkedQt=()
for program in "$unpacked"/usr/bin/*; do
    needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$needed" ] || fail "$(basename "$program") links no library"
    for library in $needed; do
        [[ $library == libQt* ]] && linkedQt+=("$library")
        # "name => path (address)", or "path (address)" for the dynamic loader.
        path=$(ldd "$program" | awk -v name="$library" '
            { file = $1; sub(".*/", "", file) }
            file == name { print ($2 == "=>" ? $3 : $1); exit }')
        if [ -z "$path" ] || ! package=$(owner "$path"); then
            fail "$(basename "$program"): no package holds $library ($path)"
            continue
        fi
        [[ "$depends" == *", $package "* || "$depends" == *", $package,"* || "$depends" == *", $package" ]] \
            || fail "Depends lacks $package, which holds $library of $(basename "$program"): $(field Depends)"
    done
done
for module in Core Gui Widgets SerialPort; do
    printf '%s\n' "${linkedQt[@]}" | grep -q "^libQt[56]$module\.so" || fail "no program links Qt's $module"
done
echo "Depends holds every linked library: $(printf '%s\n' "${linkedQt[@]}" | sort -u | tr '\n' ' ')"

# The maintainer scripts: executable, and what they ask of udev, run with a
# stand-in udevadm that logs its arguments and a stand-in for udev's /run
# folder. After installing and after removal the rules are loaded again and a
# plugged-in kit's devices are seen again, so that the rule's access comes and
# goes at once; the other steps leave udev alone.
control=$out/control
dpkg-deb --control "$deb" "$control"
for script in postinst postrm; do
    [ -x "$control/$script" ] || fail "$script is missing or not executable"
done
fake=$out/fake-udev
mkdir -p "$fake/bin" "$fake/run"
cat >"$fake/bin/udevadm" <<'EOF'
#!/bin/sh
echo "udevadm $*" >>"$UDEVADM_LOG"
EOF
chmod +x "$fake/bin/udevadm"
reload="udevadm control --reload-rules"
trigger="udevadm trigger --action=change --subsystem-match=tty --property-match=ID_VENDOR_ID=$vendor"
while IFS='|' read -r script argument expected; do
    [ -f "$control/$script" ] || continue
    sed "s|/run/udev|$fake/run|g" "$control/$script" >"$fake/$script"
    log=$fake/$script-$argument.log
    : >"$log"
    UDEVADM_LOG=$log PATH="$fake/bin:$PATH" sh "$fake/$script" "$argument" || fail "$script $argument failed"
    expected=$(printf '%b' "$expected")
    [ "$(cat "$log")" = "$expected" ] \
        || fail "$script $argument ran \"$(cat "$log")\", not \"$expected\""
done <<END
postinst|configure|$reload\n$trigger
postrm|remove|$reload\n$trigger
postrm|upgrade|
postrm|purge|
END

exit $status
