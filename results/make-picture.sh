#!/usr/bin/env bash
# Makes the pictures of the README and the manual: docs/hydrographs.png (the
# rectangular channel example), docs/stability-warning.png (the trapezoid of
# examples/unstable.txt, DT = 2 s) and docs/overlay.png (that run and the
# same channel at DT = 0.75 s, examples/stable.txt), each run through canal,
# then drawn by canal-results.
# Usage: results/make-picture.sh [BUILD_FOLDER]   (default build/default)
source "$(dirname "$0")/../scripts/picture-work.sh"
for example in rectangle unstable stable; do
  (cd "$work" && "$build/app/canal" < "$root/examples/$example.txt" > /dev/null)
done
results="$build/results/canal-results"
"$results" plot "$work/rectangle-results.txt" -o docs/hydrographs.png
# The names as the manual's commands give them.
cd "$work"
"$results" plot unstable-results.txt -o "$root/docs/stability-warning.png" 2> /dev/null
"$results" plot unstable-results.txt stable-results.txt -o "$root/docs/overlay.png" 2> /dev/null
