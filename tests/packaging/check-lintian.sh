#!/usr/bin/env bash
# lintian on the package: no errors and no warnings. Everything it says is
# shown, notes included, so that what is left stays in sight.
#
# check-lintian.sh DEB_DIR
set -euo pipefail

debs=("$1"/*.deb)
lintian --fail-on error,warning --display-info --tag-display-limit 0 "${debs[@]}"
echo "lintian $(lintian --version | grep -oE '[0-9][0-9.]*' | head -n 1) reports no errors and no warnings"
