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
# are read from the report ("P: ..." lines).
appstream() {
    local output
    if ! output=$(appstreamcli "$@" --no-net --strict --pedantic --explain 2>&1) \
            || grep -qE '^[EWIP]: ' <<<"$output"; then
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
