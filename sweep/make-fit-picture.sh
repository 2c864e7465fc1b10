#!/usr/bin/env bash
# Makes docs/fit-trapezoid.png, the picture of the manual's section on fit:
# examples/trapezoid.toml fitted to examples/trapezoid-gauge.csv at node 11
# by canal-sweep, which has canal-results draw it (both copied side by side,
# as installed). Prints what fit says; then verify of the same case.
# Usage: sweep/make-fit-picture.sh [BUILD_FOLDER]   (default build/default)
source "$(dirname "$0")/../scripts/picture-work.sh"
mkdir "$work/bin"
cp "$build/app/canal" "$build/sweep/canal-sweep" "$build/results/canal-results" "$work/bin/"
mkdir "$work/examples"
cp "$root/examples/trapezoid.toml" "$root/examples/trapezoid-gauge.csv" "$work/examples/"
cd "$work"
bin/canal-sweep fit examples/trapezoid.toml --observed examples/trapezoid-gauge.csv --station 11 -o fit/trapezoid 2>/dev/null
cp fit/trapezoid/fit.png "$root/docs/fit-trapezoid.png"
bin/canal-sweep verify examples/trapezoid.toml -o verify/trapezoid 2>/dev/null || true
