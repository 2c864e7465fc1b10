#!/usr/bin/env bash
# Makes docs/hydrographs.png, the picture of the README: the rectangular
# channel example run through canal, then drawn by canal-results.
# Usage: results/make-picture.sh [BUILD_FOLDER]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$(realpath "${1:-build/default}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$build/app/canal" < "$root/examples/rectangle.txt" > /dev/null)
"$build/results/canal-results" plot "$work/rectangle-results.txt" -o docs/hydrographs.png
