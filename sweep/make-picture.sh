#!/usr/bin/env bash
# Makes docs/sweep-roughness.png, the picture of the manual's chapter on
# sweeps: examples/roughness.toml run by canal-sweep, its three reports
# overlaid by canal-results. Prints the summary table it gives.
# Usage: sweep/make-picture.sh [BUILD_FOLDER]   (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="$(realpath "${1:-build/default}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/sweep/canal-sweep" run "$root/examples/roughness.toml" -o roughness --canal "$build/app/canal"
"$build/results/canal-results" plot roughness/n-*/results.txt -o "$root/docs/sweep-roughness.png"
cat roughness/summary.csv
