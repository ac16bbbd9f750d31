#!/usr/bin/env bash
# Sets up, builds and starts Kelvora, with the local development server (a stand-in for the
# makers' web server) running beside it on 127.0.0.1 while Kelvora runs. Kelvora runs in a demo
# profile of its own below the build folder, already pointed at that server; a real installation's
# folders and the user's own keychain are never touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KELVORA_BUILD_DIR:-$root/build}"
"$root/scripts/setup"
KELVORA_BUILD_DIR="$build" "$root/scripts/build"

port="${KELVORA_DEV_PORT:-8765}"
export KELVORA_DEV_ADMIN_PASSWORD="${KELVORA_DEV_ADMIN_PASSWORD:-demo-admin}"
export KELVORA_DEV_SCORER_PASSWORD="${KELVORA_DEV_SCORER_PASSWORD:-demo-scorer}"
export KELVORA_DEV_VIEWER_PASSWORD="${KELVORA_DEV_VIEWER_PASSWORD:-demo-viewer}"
state="$build/devserver"
log="$state/devserver.log"
mkdir -p "$state"
"$state/kelvora-devserver" --data "$state/data.json" --port "$port" >"$log" 2>&1 &
devserver=$!
trap 'kill "$devserver" 2>/dev/null || true; wait "$devserver" 2>/dev/null || true' EXIT

# Ready once it has set up the demo accounts and says so.
ready=0
for _ in $(seq 1 300); do
  if grep -q '^Kelvora development server on' "$log"; then ready=1; break; fi
  kill -0 "$devserver" 2>/dev/null || break
  sleep 0.1
done
if [[ $ready -eq 1 ]]; then
  cat <<EOF
Development server: http://127.0.0.1:$port (data and log in $state)
It is a local stand-in for the makers' web server, not a server to expose.
Log in with this server address and one of the demo accounts:
  user name  password
  admin      $KELVORA_DEV_ADMIN_PASSWORD
  scorer     $KELVORA_DEV_SCORER_PASSWORD
  viewer     $KELVORA_DEV_VIEWER_PASSWORD
EOF
else
  # Kelvora still starts: another server (an earlier development server, say) may be in use.
  echo "The development server did not start; Kelvora starts without it:" >&2
  cat "$log" >&2
fi
# The demo profile: settings, database, data and cache below one folder, named to this process
# through the standard XDG variables. Its first start offers the stand-in server's address; a later
# start keeps what the user changed. Deleting the folder starts afresh.
profile="$build/demo-profile"
mkdir -p "$profile/config" "$profile/data" "$profile/cache" "$profile/state"
demo_env=(XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data"
  XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state")
env "${demo_env[@]}" "$build/src/kelvora-demo-profile" "http://127.0.0.1:$port" >/dev/null
echo "Demo profile: $profile (delete it to start afresh)"

# The tokens go to a keyring of the demo's own, kept in the profile, instead of the user's.
KELVORA_KEYRING_HOME="$profile/keyring" "$root/scripts/with-keyring" \
  env "${demo_env[@]}" "$build/src/kelvora" "$@"
