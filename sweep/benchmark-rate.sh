#!/usr/bin/env bash
# The rate of canal-sweep run against xargs -P starting the same canal runs
# by hand, side by side: 2000 variants of the trapezoid example (a sweep of
# the peak, or of n with step = "DTMAX/8" when given "relative"), all cores.
# Where GNU parallel is installed, the planned sweep's jobs.txt run by
# `parallel --jobs N` is timed in the same rounds.
#
#   sweep/benchmark-rate.sh BUILD_DIR [relative] [ROUNDS]
#
# Each round runs them one after the other; the rates printed are the
# medians of the rounds, in variants per second, and their ratios.
set -euo pipefail
build=${1:?usage: benchmark-rate.sh BUILD_DIR [relative] [ROUNDS]}
mode=${2:-absolute}
rounds=${3:-5}
sweep=$(realpath "$build/sweep/canal-sweep")
canal=$(realpath "$build/app/canal")
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
work=$(mktemp -d /tmp/canal-sweep-rate.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The case: the example with 2000 values of the swept key.
python3 - "$here/examples/trapezoid.toml" "$work/case.toml" "$mode" <<'PY'
import sys
src, dst, mode = sys.argv[1:]
text = open(src).read()
if mode == "relative":
    text = text.replace('step = 2 ', 'step = "DTMAX/8" ')
    values = ", ".join("%.5f" % (0.02 + i * 0.00001) for i in range(2000))
    text += "\n[sweep]\nn = [%s]\n" % values
else:
    values = ", ".join("%.2f" % (20 + i * 0.01) for i in range(2000))
    text += "\n[sweep]\npeak = [%s]\n" % values
open(dst, "w").write(text)
PY

# By hand: the answers written once (by plan), then xargs starts canal in
# each folder through the leanest shell line, after an untimed clearing of
# what the previous round left there.
"$sweep" plan "$work/case.toml" -o "$work/hand" --canal "$canal" 2>/dev/null
find "$work/hand" -mindepth 1 -maxdepth 1 -type d -print0 > "$work/hand/folders0"
clearHand() { find "$work/hand" -mindepth 2 -maxdepth 2 -type f ! -name answers.txt -delete; }

calc() { awk "BEGIN { print $1 }"; }
runSweep() { "$sweep" run "$work/case.toml" -o "$work/run-$1" -j "$jobs" --canal "$canal"; }
runXargs() {
    xargs -0 -P "$jobs" -n 1 sh -c 'cd "$1" && exec "$0" < answers.txt > console.txt 2> errors.txt' "$canal" \
        < "$work/hand/folders0"
}

runParallel() { parallel --will-cite --jobs "$jobs" :::: "$work/hand/jobs.txt"; }
withParallel=$(command -v parallel >/dev/null && echo yes || echo no)

sweepTimes=() xargsTimes=() parallelTimes=()
clearHand; runXargs >/dev/null 2>&1 || true; clearHand; runSweep warm >/dev/null 2>&1 || true; rm -rf "$work/run-warm"
for ((i = 0; i < rounds; i++)); do
    # The removal of the sweep's folder is not timed: rm runs after the clock.
    t0=$(date +%s.%N); status=0; runSweep "$i" >/dev/null 2>&1 || status=$?; t1=$(date +%s.%N)
    [ "$status" -eq 0 ] || { echo "canal-sweep run did not end every variant normally (exit $status)" >&2; exit 1; }
    rm -rf "$work/run-$i"
    sweepTimes+=("$(calc "$t1 - $t0")")
    clearHand
    t0=$(date +%s.%N); runXargs >/dev/null 2>&1 || true; t1=$(date +%s.%N)
    xargsTimes+=("$(calc "$t1 - $t0")")
    if [ "$withParallel" = yes ]; then
        clearHand
        t0=$(date +%s.%N); runParallel >/dev/null 2>&1 || true; t1=$(date +%s.%N)
        parallelTimes+=("$(calc "$t1 - $t0")")
    fi
done
# Every run of the last round by hand (xargs, or GNU parallel where it ran)
# must have ended normally.
if [ "$(cat "$work"/hand/*/console.txt | grep -c 'FIM NORMAL DO PROGRAMA')" -ne 2000 ]; then
    echo "the runs by hand did not all end normally" >&2; exit 1
fi
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
ms=$(median "${sweepTimes[@]}") mx=$(median "${xargsTimes[@]}")
printf 'mode %s, 2000 variants, %d jobs, %d rounds\n' "$mode" "$jobs" "$rounds"
printf 'canal-sweep run: %.3f s median, %.0f variants/s\n' "$ms" "$(calc "2000 / $ms")"
printf 'xargs -P:        %.3f s median, %.0f variants/s\n' "$mx" "$(calc "2000 / $mx")"
printf 'rate ratio (sweep / xargs): %.3f\n' "$(calc "$mx / $ms")"
if [ "$withParallel" = yes ]; then
    mp=$(median "${parallelTimes[@]}")
    printf 'GNU parallel on jobs.txt: %.3f s median, %.0f variants/s\n' "$mp" "$(calc "2000 / $mp")"
    printf 'rate ratio (sweep / GNU parallel): %.3f\n' "$(calc "$mp / $ms")"
fi
