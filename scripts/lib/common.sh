# Shared helpers for the scripts in this folder. Source it; do not run it.
set -euo pipefail
KELVORA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
KELVORA_BUILD="${KELVORA_BUILD:-$KELVORA_ROOT/build}"
KELVORA_JOBS="${KELVORA_JOBS:-$(nproc)}"
export KELVORA_ROOT KELVORA_BUILD KELVORA_JOBS

log() { printf '\033[1m== %s\033[0m\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
