#!/usr/bin/env bash
# The Windows release: scripts/release --target windows packs the built host
# into a signed Windows Installer package and offers it in the manifest next
# to the Linux package of the same version; Windows Installer (Wine's) then
# installs it per user, replaces it with a newer package in the passive mode
# the updater uses (which starts the new version), and refuses an older one.
#
#     msi_test.sh HOST.exe
# It installs into a Wine prefix of its own, made afresh for each run.
set -euo pipefail
if [ -z "${KELVORA_WINE_DISPLAY:-}" ]; then
  export KELVORA_WINE_DISPLAY=1
  exec xvfb-run -a -n "$(( ${KELVORA_WINE_DISPLAY_FROM:-160} + 12 ))" -s "-screen 0 1400x900x24" bash "$0" "$@"
fi
# No menu entries or desktop files of Wine's in the user's home.
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
host=$1
repo=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
export WINEPREFIX="$work/wine"
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
fail() { echo "FAIL $*"; exit 1; }

minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
release() { # release VERSION ORIGIN OUT
  bash "$repo/scripts/release" --target windows --version "$1" --origin "$2" --key "$work/release.key" \
    --host-binary "$host" --out "$3" 2> "$work/release.log" || fail "scripts/release $1: $(cat "$work/release.log")"
}

# A Linux release of the same version came first; its entry must stay.
site="$work/site/downloads/masaustu"
mkdir -p "$site"
cat > "$site/latest.json" <<'JSON'
{"version": "2.0.3", "platforms": {"linux-x86_64-deb": {"url": "https://127.0.0.1:8445/downloads/masaustu/kelvora_2.0.3_amd64.deb", "signature": "c2ln"}}}
JSON
release 2.0.3 https://127.0.0.1:8445 "$work/site"
msi="$site/kelvora_2.0.3_x64.msi"

# What the package holds, read back with msitools.
files=$(msiinfo export "$msi" File)
check "the package lists the host kelvora.exe" grep -q $'^KelvoraExe\tHost\tkelvora.exe\t' <<<"$files"
check "the package is version 2.0.3" grep -q $'^ProductVersion\t2.0.3' <(msiinfo export "$msi" Property)
check "the package installs per user" grep -q $'^MSIINSTALLPERUSER\t1' <(msiinfo export "$msi" Property)
check "Start menu and desktop shortcuts start the host" \
  test "$(msiinfo export "$msi" Shortcut | grep -c $'\tKelvora\t.*\t\\[INSTALLDIR\\]kelvora.exe\t')" = 2
msiextract -C "$work/extracted" "$msi" >/dev/null
packed=$(find "$work/extracted" -name kelvora.exe)
check "the packed host is the built one with the release's origin and key stamped in" \
  bash -c "grep -qa 'KELVORA-STAMP:update-origin=https://127.0.0.1:8445' '$packed' &&
           grep -qa \"KELVORA-STAMP:update-public-key=\$(base64 -w0 '$work/release.pub')\" '$packed' &&
           grep -qa 'KELVORA-STAMP' '$host'"
check "the package's signature verifies with the release key" \
  minisign -V -q -p "$work/release.pub" -m "$msi" -x "$msi.minisig"
check "the manifest offers the package to Windows and keeps the Linux package" python3 - "$site/latest.json" "$msi.minisig" <<'PY'
import base64, json, sys
manifest = json.load(open(sys.argv[1], encoding="utf-8"))
windows = manifest["platforms"]["windows-x86_64-msi"]
assert manifest["version"] == "2.0.3"
assert windows["url"] == "https://127.0.0.1:8445/downloads/masaustu/kelvora_2.0.3_x64.msi", windows
assert base64.b64decode(windows["signature"]) == open(sys.argv[2], "rb").read()
assert manifest["platforms"]["linux-x86_64-deb"]["signature"] == "c2ln"
PY
check "the package carries no WebView2 loader for a host built without one" \
  bash -c "! grep -q WebView2Loader <<<'$files'"
# A host built with the WebView2 SDK has the loader beside it; the package carries it too.
mkdir -p "$work/with-loader"
cp "$host" "$work/with-loader/kelvora.exe"
printf 'MZ stand-in' > "$work/with-loader/WebView2Loader.dll"
bash "$repo/scripts/release" --target windows --key "$work/release.key" --host-binary "$work/with-loader/kelvora.exe" \
  --out "$work/loader-site" 2> "$work/release.log" || fail "scripts/release with the loader: $(cat "$work/release.log")"
check "the package of a WebView2 build carries WebView2Loader.dll beside the host" \
  grep -q $'^WebView2Loader\tHost\tWebView2Loader.dll\t' \
  <(msiinfo export "$(find "$work/loader-site" -name '*.msi')" File)
check "a pre-release version, which Windows Installer cannot order, is refused" \
  bash -c "! bash '$repo/scripts/release' --target windows --version 2.1.0-beta.1 --key '$work/release.key' \
             --host-binary '$host' --out '$work/beta' 2>/dev/null"

# Installed by Windows Installer, per user, without asking anything.
"$wine" msiexec /i "Z:${msi//\//\\}" /qn || fail "msiexec /i 2.0.3 /qn ended with $?"
installed=$(find "$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Kelvora -maxdepth 1 -name kelvora.exe 2>/dev/null | head -1)
check "the host is installed in the user's programs folder" test -n "$installed"
check "the installed host is the packed one" cmp -s "$installed" "$packed"

# The updater's passive install of a newer package replaces the installed
# copy and starts the new version, whose window opens.
release 2.0.4 https://127.0.0.1:8446 "$work/newer"
"$wine" msiexec /i "Z:${work//\//\\}\\newer\\downloads\\masaustu\\kelvora_2.0.4_x64.msi" /passive /norestart ||
  fail "msiexec /i 2.0.4 /passive ended with $?"
check "the newer package replaced the installed host" grep -qa 'update-origin=https://127.0.0.1:8446' "$installed"
started=""
for _ in $(seq 1 300); do
  started=$(xdotool search --name '^Kelvora$' 2>/dev/null | head -1 || true)
  [ -n "$started" ] && break
  sleep 0.1
done
check "the passive install starts the new version" test -n "$started"
# The products registered under the package's upgrade code (its packed form).
registered() {
  for root in 'HKLM\Software\Classes\Installer' 'HKCU\Software\Microsoft\Installer'; do
    "$wine" reg query "$root\UpgradeCodes\9084CC6FD29670A489954D2F8A0C778B" 2>/dev/null || true
  done | grep -c REG_SZ || true
}
check "one Kelvora stays registered after the upgrade" test "$(registered)" = 1
"$wineserver" -k 2>/dev/null || true

# An older package never replaces a newer one.
status=0
"$wine" msiexec /i "Z:${msi//\//\\}" /qn || status=$?
check "an older package is refused (status $status)" test "$status" -ne 0
check "the newer host stays installed" grep -qa 'update-origin=https://127.0.0.1:8446' "$installed"

# Removing it takes the host, its shortcuts and its registration away.
"$wine" msiexec /x "Z:${work//\//\\}\\newer\\downloads\\masaustu\\kelvora_2.0.4_x64.msi" /qn ||
  fail "msiexec /x ended with $?"
check "uninstalling removes the host" test ! -e "$installed"
check "uninstalling removes the Start menu shortcut" \
  test -z "$(find "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu -name 'Kelvora.lnk')"
check "uninstalling removes the registration" test "$(registered)" = 0

[ "$failures" -eq 0 ] && echo "msi test: all checks passed" || { echo "msi test: $failures failed"; exit 1; }
