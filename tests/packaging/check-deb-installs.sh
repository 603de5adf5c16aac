#!/usr/bin/env bash
# Installs the package with apt as a user does, which brings in the libraries
# it depends on; runs the installed programs from the system's paths; then
# removes it as the README says (apt remove), and nothing of it is left: no
# file and no configuration (purging leaves nothing more to do). It changes
# the system, so it runs only as root and only where the package is not
# installed already (a user's own installation is left alone); otherwise it
# is skipped (status 77).
#
# check-deb-installs.sh DEB_DIR VERSION PROGRAM...
set -euo pipefail

debs=("$1"/*.deb)
version=$2
shift 2
programs=("$@")
package=pelta-devkit-control
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
installed() {
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' installed$'
}

if [ "$(id -u)" -ne 0 ]; then
    echo "Skipped: installing the package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qvE '^(unknown ok not-installed|deinstall ok config-files)$'; then
    echo "Skipped: $package is on this system already ($(dpkg-query -W -f='${Status}' "$package"))"
    exit 77
fi

export DEBIAN_FRONTEND=noninteractive
deb=$(readlink -f "${debs[0]}")
trap 'dpkg-query -W "$package" > /dev/null 2>&1 && apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$package" > /dev/null 2>&1 || true' EXIT
if ! apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb"; then
    echo "FAIL: apt-get install $deb" >&2
    exit 1
fi
installed || fail "$package is not installed after apt-get install"
echo "Installed $(dpkg-query -W -f='${Package} ${Version}' "$package")"

# The programs from the system's paths, their libraries all found.
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'
for program in "${programs[@]}"; do
    path=$(command -v "$program" || true)
    if [ "$path" != "/usr/bin/$program" ]; then
        fail "$program is not found as /usr/bin/$program: \"$path\""
        continue
    fi
    missing=$(ldd "$path" | grep 'not found' || true)
    [ -z "$missing" ] || fail "$program lacks libraries: $missing"
    help=$("$program" --help 2>&1) || fail "$program --help failed: $help"
    if grep -Eq '^ +(-v, )?--version +[^<]' <<<"$help"; then
        said=$("$program" --version 2>&1) || fail "$program --version failed"
        [[ "$said" == *" $version" ]] || fail "$program --version says \"$said\", not $version"
        echo "$said"
    fi
    man -w "$program" > /dev/null 2>&1 || fail "man finds no page for $program"
done
port=$(timeout 2 pelta-devkit-sim | head -n 1 || true)
[[ "$port" == /dev/* ]] || fail "pelta-devkit-sim served no port: \"$port\""

# Removed, nothing of the package is left.
files=$(dpkg-query -L "$package" | while read -r file; do [ -d "$file" ] || echo "$file"; done)
if ! apt-get remove -y -q -o DPkg::Lock::Timeout=300 "$package"; then
    fail "apt-get remove $package"
fi
left=$(while read -r file; do [ ! -e "$file" ] || echo "$file"; done <<<"$files")
[ -z "$left" ] || fail "left behind after removing: $left"
# The package has no configuration files; dpkg keeps only its record, for
# postrm to be run on purge, and purging ends that too.
state=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
case "$state" in
"" | "unknown ok not-installed" | "deinstall ok config-files") ;;
*) fail "$package after apt-get remove: $state" ;;
esac
conffiles=$(dpkg-query -W -f='${Conffiles}' "$package" 2>/dev/null || true)
[ -z "$conffiles" ] || fail "$package keeps configuration files: $conffiles"
apt-get purge -y -q -o DPkg::Lock::Timeout=300 "$package" > /dev/null || fail "apt-get purge $package"
state=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = "unknown ok not-installed" ] || fail "$package after apt-get purge: $state"
[ "$status" -eq 0 ] && echo "Installed, ran and removed $(wc -l <<<"$files") files cleanly"
exit $status
