#!/usr/bin/env bash
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzzers (to come).
set -euo pipefail
