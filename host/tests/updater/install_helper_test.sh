#!/usr/bin/env bash
# The Debian install helper with stand-ins for dpkg and pkexec on PATH (a
# test cannot install system packages): passive arguments, the
# non-interactive dpkg call, cleanup of the package folder, and the restart
# that happens whether or not dpkg succeeded.
#
#   install_helper_test.sh HELPER
set -euo pipefail
helper=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/bin"
cat > "$work/bin/dpkg" <<STUB
#!/bin/sh
printf '%s\n' "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}" "\$@" > "$work/dpkg-call"
exit "\$(cat "$work/dpkg-status")"
STUB
cat > "$work/bin/pkexec" <<'STUB'
#!/bin/sh
exec "$@"
STUB
cat > "$work/restarted" <<STUB
#!/bin/sh
printf '%s\n' "\$@" > "$work/restart-ran"
STUB
chmod +x "$work/bin/dpkg" "$work/bin/pkexec" "$work/restarted"

run_case() {
  local dpkg_status=$1 expected_exit=$2
  rm -f "$work/dpkg-call" "$work/restart-ran"
  mkdir -p "$work/tmp/kelvora-guncelleme-test"
  chmod 700 "$work/tmp/kelvora-guncelleme-test"
  package="$work/tmp/kelvora-guncelleme-test/kelvora_2.1.0_amd64.deb"
  echo package > "$package"
  echo "$dpkg_status" > "$work/dpkg-status"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" \
    "$helper" --passive --restart "$work/restarted" --restart-arg --local-ca --restart-arg "$work/ca dir/ca.pem" \
    "$package" 2> "$work/stderr" || status=$?
  [ "$status" -eq "$expected_exit" ] || fail "exit $status, expected $expected_exit"
  mapfile -t call < "$work/dpkg-call"
  [ "${call[*]}" = "DEBIAN_FRONTEND=noninteractive --force-confold --install $package" ] ||
    fail "dpkg was called as: ${call[*]}"
  [ ! -e "$work/tmp/kelvora-guncelleme-test" ] || fail "the package folder was left behind"
  [ -f "$work/restart-ran" ] || fail "the new version was not started (dpkg status $dpkg_status)"
  mapfile -t restart_args < "$work/restart-ran"
  if [ "${#restart_args[@]}" -ne 2 ] || [ "${restart_args[1]}" != "$work/ca dir/ca.pem" ]; then
    fail "the new version got the arguments: ${restart_args[*]}"
  fi
}

# A good install, then a failed one: the restart happens in both and the
# failure is reported.
run_case 0 0
[ ! -s "$work/stderr" ] || fail "unexpected error output: $(cat "$work/stderr")"
run_case 1 0
grep -q 'Kelvora güncellemesi kurulamadı' "$work/stderr" || fail "the failed install was not reported"

# Without --passive or without a package it refuses and runs nothing.
rm -f "$work/dpkg-call"
for args in "$work/missing.deb" "--passive" "--passive $work/missing.deb" "--passive extra $work/missing.deb"; do
  status=0
  # shellcheck disable=SC2086 # the cases are word lists
  PATH="$work/bin:$PATH" "$helper" $args 2>/dev/null || status=$?
  [ "$status" -eq 2 ] || fail "'$args' exited $status, expected 2"
done
[ ! -e "$work/dpkg-call" ] || fail "dpkg ran for a refused call"
echo "install helper: passive install, cleanup, restart and refusals behave"
