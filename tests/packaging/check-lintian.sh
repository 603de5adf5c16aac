#!/usr/bin/env bash
# lintian on the package: no errors. Everything it says is shown, warnings and
# notes included, so that what is left stays in sight.
#
# check-lintian.sh DEB_DIR
set -euo pipefail

debs=("$1"/*.deb)
lintian --fail-on error --display-info --tag-display-limit 0 "${debs[@]}"
echo "lintian reports no errors"
