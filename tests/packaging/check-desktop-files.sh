#!/usr/bin/env bash
# The installed menu entry and metadata, as desktops and software centres
# check them: desktop-file-validate and appstreamcli, pedantic, with no
# complaint, and the installed tree as a whole (entry, metadata and icon
# together).
#
# check-desktop-files.sh PREFIX APP_ID
set -euo pipefail

prefix=$1 appId=$2
entry=$prefix/share/applications/$appId.desktop
metainfo=$prefix/share/metainfo/$appId.metainfo.xml
status=0

# desktop-file-validate fails only on errors; its warnings and hints count too.
if ! output=$(desktop-file-validate "$entry" 2>&1) || [ -n "$output" ]; then
    echo "$output" >&2
    echo "FAIL: desktop-file-validate $entry" >&2
    status=1
fi

# No network: the screenshot and web addresses are not fetched. Every remark
# counts, the pedantic ones included: --strict fails on all but those, so they
# are read from the report ("P: ..." lines, indented under each file by
# validate-tree). One remark is the validator's, not the metadata's: AppStream
# before 1.0 (Debian 12 has 0.16) does not know the developer element, which
# 1.0 asks for in place of developer_name; there that remark is left out.
version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
echo "appstreamcli $version"
olderValidator=false
dpkg --compare-versions "$version" lt 1.0 && olderValidator=true
unknownDeveloper='^ *I: [^ ]+: unknown-tag developer$'
appstream() {
    local output result=0 remarks
    output=$(appstreamcli "$@" --no-net --strict --pedantic --explain 2>&1) || result=$?
    remarks=$(grep -E '^ *[EWIP]: ' <<<"$output" || true)
    if $olderValidator && grep -qE "$unknownDeveloper" <<<"$remarks"; then
        # --strict fails on that remark too.
        remarks=$(grep -vE "$unknownDeveloper" <<<"$remarks" || true)
        [ -n "$remarks" ] || result=0
    fi
    if [ "$result" -ne 0 ] || [ -n "$remarks" ]; then
        echo "$output" >&2
        echo "FAIL: appstreamcli $*" >&2
        status=1
    else
        echo "$output"
    fi
}
appstream validate "$metainfo"
appstream validate-tree "$prefix"

exit $status
