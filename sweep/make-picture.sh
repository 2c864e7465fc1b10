#!/usr/bin/env bash
# Makes the pictures of the manual's chapter on sweeps, each sweep run by
# canal-sweep and its three reports overlaid by canal-results:
# docs/sweep-roughness.png (examples/roughness.toml) and
# docs/attenuation-roughness.png (examples/attenuation.toml with n swept, as
# the manual's commands make it). Prints the summary tables they give.
# Usage: sweep/make-picture.sh [BUILD_FOLDER]   (default build/default)
source "$(dirname "$0")/../scripts/picture-work.sh"
cd "$work"
"$build/sweep/canal-sweep" run "$root/examples/roughness.toml" -o roughness --canal "$build/app/canal"
"$build/results/canal-results" plot roughness/n-*/results.txt -o "$root/docs/sweep-roughness.png"
cat roughness/summary.csv
mkdir examples && cp "$root/examples/attenuation.toml" examples/
{ cat examples/attenuation.toml; printf '\n[sweep]\nn = [0.025, 0.03, 0.035]\n'; } > attenuation-n.toml
"$build/sweep/canal-sweep" run attenuation-n.toml -o run/attenuation-n --canal "$build/app/canal"
"$build/results/canal-results" plot run/attenuation-n/n-*/attenuation-results.txt -o "$root/docs/attenuation-roughness.png"
cat run/attenuation-n/summary.csv
