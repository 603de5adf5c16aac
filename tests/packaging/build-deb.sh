#!/usr/bin/env bash
# Builds the Debian package from the build folder as a user would (cpack -G DEB)
# into a scratch folder, and checks its name and its control fields: version,
# section, maintainer, the dependencies that dpkg-shlibdeps found in the
# programs, and the script that loads the udev rule.
#
# build-deb.sh CPACK BUILD_DIR OUT_DIR VERSION
set -euo pipefail

cpack=$1 build=$2 out=$3 version=$4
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
for library in libqt5core5a libqt5gui5 libqt5widgets5 libqt5serialport5 libc6; do
    [[ ", $(field Depends)" == *", $library "* ]] || fail "Depends lacks $library: $(field Depends)"
done

# The maintainer scripts: executable, and the one after installing loads the rule.
control=$out/control
dpkg-deb --control "$deb" "$control"
for script in postinst postrm; do
    [ -x "$control/$script" ] || fail "$script is missing or not executable"
done
grep -q 'udevadm control --reload-rules' "$control/postinst" || fail "postinst does not reload the udev rules"

exit $status
