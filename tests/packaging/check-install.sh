#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that exactly the expected
# files are there, and that they name each other as a desktop looks them up:
# the menu entry's program and icon, the metadata's entry and programs.
#
# check-install.sh CMAKE BUILD_DIR PREFIX APP_ID ICON_SIZES PROGRAM...
# (ICON_SIZES: the icon theme's sizes in pixels, separated by spaces)
set -euo pipefail

cmake=$1 build=$2 prefix=$3 appId=$4
read -ra iconSizes <<<"$5"
shift 5
programs=("$@")

status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
    cat "$prefix.log" >&2
    echo "FAIL: cmake --install failed" >&2
    exit 1
}

entry=share/applications/$appId.desktop
metainfo=share/metainfo/$appId.metainfo.xml
expected=(
    "$entry" "$metainfo" "share/icons/hicolor/scalable/apps/$appId.svg"
    lib/udev/rules.d/70-pelta-devkit.rules
    share/doc/pelta-devkit-control/copyright
    share/doc/pelta-devkit-control/changelog.gz
)
for program in "${programs[@]}"; do
    expected+=("bin/$program" "share/man/man1/$program.1.gz")
done
for size in "${iconSizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x$size/apps/$appId.png")
done

# Nothing missing and nothing more.
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f -printf '%P\n' | sort) \
    || fail "the installed files differ from the expected ones (- expected, + installed)"

for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# Each icon is as large as the folder it sits in says.
for size in "${iconSizes[@]}"; do
    icon=share/icons/hicolor/${size}x$size/apps/$appId.png
    [ -f "$prefix/$icon" ] || continue
    file -b "$prefix/$icon" | grep -q "^PNG image data, $size x $size," \
        || fail "$icon is not a $size x $size PNG: $(file -b "$prefix/$icon")"
done

# The menu entry starts an installed program and names the installed icon.
if [ -f "$prefix/$entry" ]; then
    exec=$(sed -n 's/^Exec=//p' "$prefix/$entry")
    [ -n "$exec" ] && [ -x "$prefix/bin/${exec%% *}" ] || fail "Exec=$exec is not an installed program"
    case $exec in *%*) fail "Exec=$exec has field codes" ;; esac
    iconName=$(sed -n 's/^Icon=//p' "$prefix/$entry")
    [ "$iconName" = "$appId" ] || fail "Icon=$iconName is not the application id $appId"
    grep -qx 'Categories=.*Development;.*' "$prefix/$entry" || fail "the entry is not in Development"
    grep -qx 'Categories=.*Electronics;.*' "$prefix/$entry" || fail "the entry is not in Electronics"
fi

# The metadata describes this application, launched by this entry, and
# provides exactly the installed programs.
if [ -f "$prefix/$metainfo" ]; then
    grep -q "<id>$appId</id>" "$prefix/$metainfo" || fail "the metadata's id is not $appId"
    grep -q "<launchable type=\"desktop-id\">$appId.desktop</launchable>" "$prefix/$metainfo" \
        || fail "the metadata does not launch $appId.desktop"
    diff -u <(printf '%s\n' "${programs[@]}" | sort) \
            <(sed -n 's|^ *<binary>\(.*\)</binary>$|\1|p' "$prefix/$metainfo" | sort) \
        || fail "the metadata's binaries differ from the installed programs"
fi

# Manual pages: compressed, and man shows them without complaint. Each says
# what its program does in more than a title, and has an entry for every
# option that the program's help lists.
for program in "${programs[@]}"; do
    page=$prefix/share/man/man1/$program.1.gz
    [ -f "$page" ] || continue
    gzip -t "$page" || fail "$page is not a valid gzip file"
    zcat "$page" | grep -q "^\.SH OPTIONS" || fail "$page has no options"
    words=$(zcat "$page" | awk '/^\.SH /{section=$0; next} section == ".SH DESCRIPTION"' \
            | sed 's/^\.[A-Z]*//' | wc -w)
    [ "$words" -ge 25 ] || fail "$page describes $program in $words words"
    if help=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" --help 2>/dev/null); then
        entries=$(zcat "$page" | awk 'previous == ".TP" {print} {previous = $0}' \
                  | sed 's/\\f[BIR]//g; s/\\-/-/g' | grep -oE -- '--[a-z][a-z-]*' | sort -u)
        for option in $(grep -oE '^ {2,6}(-[a-zA-Z], )?--[a-z][a-z-]*' <<<"$help" \
                        | grep -oE -- '--[a-z][a-z-]*'); do
            grep -qx -- "$option" <<<"$entries" || fail "$page has no entry for $option"
        done
    else
        fail "$program --help failed"
    fi
    if command -v man >/dev/null; then
        warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    fi
done

[ $status -eq 0 ] && echo "Installed as expected into $prefix"
exit $status
