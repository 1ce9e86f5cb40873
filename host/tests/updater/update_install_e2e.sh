#!/usr/bin/env bash
# The real host, as a release installs it, updating itself from a local HTTPS
# public site: scripts/release packages the running copy (2.0.3) and a newer
# release (2.1.0) with a key made here; the host finds 2.1.0, shows its box,
# "Güncelle" is pressed, the package is downloaded and verified, and a
# stand-in for the install helper is started with the passive arguments while
# the host exits. A second run serves the same package signed by another key:
# the error line is written and nothing is started.
#
#   update_install_e2e.sh HOST_BINARY REPOSITORY SCREENSHOT [SERVICES_BINARY]
# The public site is the local services' when SERVICES_BINARY exists (the
# full build), else the tests' own HTTPS site. Runs under a display (ctest
# wraps it in xvfb-run).
set -euo pipefail
host_binary=$1
repo=$2
screenshot=$3
services=${4:-}

work=$(mktemp -d)
server_pid=""
host_pid=""
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  # The webview's helper processes may still be writing their caches for a
  # moment after the host has gone.
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
  return 0
}
trap cleanup EXIT
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
fail() { echo "FAIL: $*" >&2; [ -f "$work/host.err" ] && sed 's/^/host stderr: /' "$work/host.err" >&2; exit 1; }

# The site first: its port goes into the releases.
mkdir -p "$work/site" "$work/keys" "$work/home" "$work/tmp"
if [ -n "$services" ] && [ -x "$services" ]; then
  read -r api_port omr_port port < <(/usr/bin/python3 -c '
import socket
sockets = [socket.socket() for _ in range(3)]
for s in sockets:
    s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in sockets))')
  "$services" --data "$work/services" --api-port "$api_port" --omr-port "$omr_port" --site-port "$port" \
    --site-root "$work/site" --seed-students 0 > "$work/services.out" 2>&1 &
  server_pid=$!
  ca="$work/services/tls/ca.pem"
  for _ in $(seq 1 200); do grep -q 'Genel site' "$work/services.out" 2>/dev/null && break; sleep 0.1; done
  grep -q 'Genel site' "$work/services.out" || fail "the local services did not start: $(cat "$work/services.out")"
  echo "public site: the local services on $port"
else
  /usr/bin/python3 "$repo/host/tests/updater/site_server.py" --root "$work/site" --tls-dir "$work/tls" \
    > "$work/port" &
  server_pid=$!
  ca="$work/tls/ca.pem"
  for _ in $(seq 1 100); do grep -q PORT "$work/port" 2>/dev/null && break; sleep 0.1; done
  port=$(awk '/PORT/ {print $2}' "$work/port")
  [ -n "$port" ] || fail "the test site did not start"
  echo "public site: the tests' own HTTPS site on $port"
fi
origin="https://127.0.0.1:$port"

minisign -G -W -p "$work/keys/release.pub" -s "$work/keys/release.key" >/dev/null
minisign -G -W -p "$work/keys/other.pub" -s "$work/keys/other.key" >/dev/null

# The running copy, installed the way the package lays it out, with the
# stand-in helper in place of the real one.
bash "$repo/scripts/release" --version 2.0.3 --origin "$origin" --key "$work/keys/release.key" \
  --host-binary "$host_binary" --out "$work/old" 2> "$work/release-old.log" ||
  fail "scripts/release (2.0.3): $(cat "$work/release-old.log")"
mkdir -p "$work/installed"
dpkg-deb -x "$work/old/downloads/masaustu/kelvora_2.0.3_amd64.deb" "$work/installed"
cat > "$work/installed/usr/lib/kelvora/kelvora-install" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" > "$work/installer-args"
for last; do :; done
cp "\$last" "$work/received.deb"
rm -rf "\$(dirname "\$last")"
STANDIN
chmod +x "$work/installed/usr/lib/kelvora/kelvora-install"

bash "$repo/scripts/release" --version 2.1.0 --origin "$origin" --key "$work/keys/release.key" \
  --host-binary "$host_binary" --out "$work/site" --notes "Yeni sürüm" 2> "$work/release-new.log" ||
  fail "scripts/release (2.1.0): $(cat "$work/release-new.log")"
package="$work/site/downloads/masaustu/kelvora_2.1.0_amd64.deb"

start_host() {
  rm -f "$work/host.err"
  HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config" TMPDIR="$work/tmp" \
    "$work/installed/usr/bin/kelvora" --local-ca "$ca" > "$work/host.out" 2> "$work/host.err" &
  host_pid=$!
}

wait_for_box() {
  for _ in $(seq 1 300); do
    box=$(xdotool search --name '^Güncelleme hazır$' 2>/dev/null | head -1 || true)
    [ -n "$box" ] && return 0
    kill -0 "$host_pid" 2>/dev/null || fail "the host ended before asking"
    sleep 0.1
  done
  fail "no update box within 30 s"
}

press_update() {
  # "Güncelle" is the box's default button.
  xdotool windowfocus --sync "$box"
  xdotool key --window "$box" Return
}

# Run 1: a newer release signed by the release key.
start_host
wait_for_box
sleep 0.5
import -window root "$screenshot"
press_update
for _ in $(seq 1 150); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host_pid" 2>/dev/null && fail "the host did not exit after starting the installer"
status=0
wait "$host_pid" || status=$?
host_pid=""
[ "$status" -eq 0 ] || fail "the host exited with $status"
grep -q 'Güncelleme denetlenemedi' "$work/host.err" && fail "an update error was written"
[ -f "$work/installer-args" ] || fail "the install helper was not started"
mapfile -t args < "$work/installer-args"
expected=(--passive --restart "$work/installed/usr/bin/kelvora" --restart-arg --local-ca --restart-arg "$ca")
[ "${#args[@]}" -eq 8 ] || fail "helper arguments: ${args[*]}"
[ "${args[*]:0:7}" = "${expected[*]}" ] || fail "helper arguments: ${args[*]}"
case "${args[7]}" in "$work/tmp/"*/kelvora_2.1.0_amd64.deb) ;; *) fail "package path: ${args[7]}" ;; esac
cmp -s "$work/received.deb" "$package" || fail "the helper got other bytes than the release"
dpkg-deb --field "$work/received.deb" Version | grep -qx 2.1.0 || fail "the package is not 2.1.0"
echo "run 1: box shown, package verified, helper started with ${args[*]}, host exited 0"

# Run 2: the same package signed by another key.
rm -f "$work/installer-args" "$work/received.deb"
minisign -S -s "$work/keys/other.key" -m "$package" -x "$work/other.minisig" >/dev/null
/usr/bin/python3 - "$work/site/downloads/masaustu/latest.json" "$work/other.minisig" <<'PY'
import base64, json, sys
path, signature = sys.argv[1:]
manifest = json.load(open(path))
manifest["platforms"]["linux-x86_64-deb"]["signature"] = base64.b64encode(open(signature, "rb").read()).decode()
json.dump(manifest, open(path, "w"))
PY
start_host
wait_for_box
press_update
for _ in $(seq 1 150); do grep -q 'Güncelleme denetlenemedi' "$work/host.err" && break; sleep 0.1; done
grep -q '^Güncelleme denetlenemedi: paket başka bir anahtarla imzalanmış' "$work/host.err" ||
  fail "no signature error line"
[ "$(grep -c 'Güncelleme denetlenemedi' "$work/host.err")" -eq 1 ] || fail "more than one error line"
sleep 1
kill -0 "$host_pid" 2>/dev/null || fail "the host ended after a refused package"
[ ! -e "$work/installer-args" ] || fail "the helper was started for a package signed by another key"
[ -z "$(ls -A "$work/tmp")" ] || fail "the refused package was left in the temporary folder"
echo "run 2: package signed by another key refused, nothing started, host still running"
