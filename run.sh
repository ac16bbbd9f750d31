#!/usr/bin/env bash
# Sets up, builds and starts Kelvora, with the local development server (a stand-in for the
# makers' web server) running beside it on 127.0.0.1 while Kelvora runs. Kelvora runs in a demo
# profile of its own below the build folder, already pointed at that server; a real installation's
# folders and the user's own keychain are never touched.
#
# ./run.sh --smoke does the same without a window, in a throw-away profile and home, on a free
# port: it logs in as scorer, checks that the login form offered the stand-in server, that the
# competitions list showed and that nothing landed in the home folder, and exits 0 or 1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KELVORA_BUILD_DIR:-$root/build}"
smoke=0
if [[ "${1:-}" == "--smoke" ]]; then
  smoke=1
  shift
fi
"$root/scripts/setup"
# Only what this script starts; ./test.sh builds the rest (the tests and the update signer).
KELVORA_BUILD_DIR="$build" KELVORA_BUILD_TARGET="kelvora kelvora-devserver kelvora-demo-profile" \
  "$root/scripts/build"

port="${KELVORA_DEV_PORT:-8765}"
export KELVORA_DEV_ADMIN_PASSWORD="${KELVORA_DEV_ADMIN_PASSWORD:-demo-admin}"
export KELVORA_DEV_SCORER_PASSWORD="${KELVORA_DEV_SCORER_PASSWORD:-demo-scorer}"
export KELVORA_DEV_VIEWER_PASSWORD="${KELVORA_DEV_VIEWER_PASSWORD:-demo-viewer}"
state="$build/devserver"
profile="$build/demo-profile"
if [[ $smoke -eq 1 ]]; then
  # Everything below one folder that goes afterwards, and an empty home with no XDG folders named,
  # so that whatever would land in a user's own folders shows up there.
  scratch="$(mktemp -d)"
  state="$scratch/devserver"
  profile="$scratch/demo-profile"
  port=0
  mkdir -p "$scratch/home"
  export HOME="$scratch/home" QT_QPA_PLATFORM=offscreen
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
fi
log="$state/devserver.log"
mkdir -p "$state"
"$build/devserver/kelvora-devserver" --data "$state/data.sqlite" --port "$port" >"$log" 2>&1 &
devserver=$!
cleanup() {
  kill "$devserver" 2>/dev/null || true
  wait "$devserver" 2>/dev/null || true
  if [[ $smoke -eq 1 ]]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT

# Ready once it has set up the demo accounts and says so, with its address.
address=""
for _ in $(seq 1 300); do
  address="$(sed -n 's/^Kelvora development server on \(http:[^ ]*\) .*/\1/p' "$log")"
  [[ -n "$address" ]] && break
  kill -0 "$devserver" 2>/dev/null || break
  sleep 0.1
done
if [[ -n "$address" ]]; then
  [[ $smoke -eq 1 ]] || cat <<EOF
Development server: $address (data and log in $state)
It is a local stand-in for the makers' web server, not a server to expose.
Log in with this server address and one of the demo accounts:
  user name  password
  admin      $KELVORA_DEV_ADMIN_PASSWORD
  scorer     $KELVORA_DEV_SCORER_PASSWORD
  viewer     $KELVORA_DEV_VIEWER_PASSWORD
EOF
elif [[ $smoke -eq 1 ]]; then
  echo "smoke run: the development server did not start:" >&2
  cat "$log" >&2
  exit 1
else
  # Kelvora still starts: another server (an earlier development server, say) may be in use.
  echo "The development server did not start; Kelvora starts without it:" >&2
  cat "$log" >&2
  address="http://127.0.0.1:$port"
fi
# The demo profile: settings, database, data and cache below one folder, named to this process
# through the standard XDG variables. Its first start offers the stand-in server's address; a later
# start keeps what the user changed. Deleting the folder starts afresh.
mkdir -p "$profile/config" "$profile/data" "$profile/cache" "$profile/state"
demo_env=(XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
  XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state")
env "${demo_env[@]}" "$build/src/kelvora-demo-profile" "$address" >/dev/null

if [[ $smoke -eq 0 ]]; then
  echo "Demo profile: $profile (delete it to start afresh)"
  # The tokens go to a keyring of the demo's own, kept in the profile, instead of the user's.
  KELVORA_KEYRING_HOME="$profile/keyring" "$root/scripts/with-keyring" \
    env "${demo_env[@]}" "$build/src/kelvora" "$@"
  exit
fi

# The check runs inside the program (--smoke-check), which reads the account from standard input
# and gives up by itself after a minute; the limit here only guards against a hang.
report="$scratch/smoke-check.txt"
status=0
printf 'scorer\n%s\n' "$KELVORA_DEV_SCORER_PASSWORD" |
  KELVORA_KEYRING_HOME="$profile/keyring" timeout 300 "$root/scripts/with-keyring" \
    env "${demo_env[@]}" "$build/src/kelvora" --smoke-check >"$report" || status=$?
cat "$report"
failed=0
if [[ $status -ne 0 ]]; then
  echo "smoke run: Kelvora ended with $status" >&2
  failed=1
fi
if [[ "$(head -n 1 "$report")" != "login address: $address" ]]; then
  echo "smoke run: the login form did not offer the development server's address $address" >&2
  failed=1
fi
if [[ -n "$(find "$HOME" -mindepth 1 -print -quit)" ]]; then
  echo "smoke run: files were written in the home folder:" >&2
  find "$HOME" -mindepth 1 >&2
  failed=1
fi
[[ $failed -eq 0 ]] || exit 1
echo "smoke run: passed"
