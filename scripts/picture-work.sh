# Sourced by the scripts that make the pictures of the documents: stops on
# the first failure, sets `root` (the checkout), `build` (the build folder
# given as the script's first argument, default build/default) and `work`
# (an empty folder removed at the end), and goes to the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$(realpath "${1:-build/default}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
