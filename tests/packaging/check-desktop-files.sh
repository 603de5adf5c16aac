#!/usr/bin/env bash
# The installed menu entry and metadata, as desktops and software centres
# check them: desktop-file-validate and appstreamcli with no complaint, and
# the installed tree as a whole (entry, metadata and icon together).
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

# No network: the screenshot and web addresses are not fetched.
if ! appstreamcli validate --no-net --explain "$metainfo"; then
    echo "FAIL: appstreamcli validate $metainfo" >&2
    status=1
fi
if ! appstreamcli validate-tree --no-net --explain "$prefix"; then
    echo "FAIL: appstreamcli validate-tree $prefix" >&2
    status=1
fi

exit $status
