#!/usr/bin/env bash
# Sets up, builds and runs every test: the full build, a first start as ./run.sh makes it, then
# the core and data tests under AddressSanitizer and UBSan, then every fuzz target for a short while (so that the fuzz build
# keeps working with the compiler the setup installs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
jobs="${KELVORA_JOBS:-$(nproc)}"
"$root/scripts/setup"

KELVORA_BUILD_DIR="$root/build" "$root/scripts/build" -DKELVORA_WERROR=ON
"$root/scripts/with-keyring" ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
# A first start as ./run.sh makes it, without a window: log in to the stand-in server, see the list.
"$root/scripts/smoke-run"

if [[ "${KELVORA_SKIP_SANITIZE:-}" != "1" ]]; then
  KELVORA_BUILD_DIR="$root/build-asan" KELVORA_BUILD_TYPE=Debug "$root/scripts/build" \
    -DKELVORA_WERROR=ON -DKELVORA_SANITIZE=ON -DKELVORA_CORE_DATA_ONLY=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$root/scripts/with-keyring" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"
fi

if [[ "${KELVORA_SKIP_FUZZ:-}" != "1" ]]; then
  KELVORA_JOBS="$jobs" "$root/scripts/fuzz" --all "${KELVORA_FUZZ_SECONDS:-10}"
fi
