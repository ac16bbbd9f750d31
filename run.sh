#!/usr/bin/env bash
# Sets up, builds and starts Kelvora.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup"
"$root/scripts/build"
exec "$root/build/src/kelvora" "$@"
