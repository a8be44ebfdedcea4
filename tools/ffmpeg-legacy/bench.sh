#!/bin/bash
# What the adapter adds to the start of an ffmpeg run: `ffmpeg -version`
# directly and through the adapter, many times each, in alternating rounds
# (the best round of each side counts). Also the adapter alone, handing over
# to /bin/true, against /bin/true itself.
# Usage: tools/ffmpeg-legacy/bench.sh [bin folder (build/bin)] [runs per round (100)]
set -euo pipefail

bin=${1:-build/bin}
runs=${2:-100}
rounds=3
adapter="$bin/ffmpeg"
real=${VANTRELO_FFMPEG:-/usr/bin/ffmpeg}
[ -x "$adapter" ] || { echo "no adapter at $adapter (build first)" >&2; exit 1; }
[ -x "$real" ] || { echo "no ffmpeg at $real" >&2; exit 1; }

if command -v hyperfine >/dev/null 2>&1; then
    hyperfine -N --warmup 10 --runs "$runs" \
        "$real -version" "env VANTRELO_FFMPEG=$real $adapter -version" \
        "/bin/true" "env VANTRELO_FFMPEG=/bin/true $adapter -version"
    exit 0
fi

# Microseconds per run of the command, over $runs runs.
per_run() {
    local start end i
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000))
}

# The best of $rounds rounds for two commands run in turn: "a b".
best_pair() {
    local a b best_a=999999999 best_b=999999999 r
    for ((r = 0; r < rounds; r++)); do
        a=$(per_run "${first[@]}")
        b=$(per_run "${second[@]}")
        ((a < best_a)) && best_a=$a
        ((b < best_b)) && best_b=$b
    done
    echo "$best_a $best_b"
}

export VANTRELO_FFMPEG="$real"
first=("$real" -version)
second=("$adapter" -version)
read -r direct through < <(best_pair)

export VANTRELO_FFMPEG=/bin/true
first=(/bin/true -version)
second=("$adapter" -version)
read -r truedirect trueadapter < <(best_pair)

printf 'runs per round: %d, rounds: %d (best round kept)\n' "$runs" "$rounds"
printf 'ffmpeg -version directly          : %6d µs\n' "$direct"
printf 'ffmpeg -version through adapter   : %6d µs  (%+d µs)\n' "$through" "$((through - direct))"
printf '/bin/true directly                : %6d µs\n' "$truedirect"
printf 'adapter handing over to /bin/true : %6d µs  (%+d µs)\n' "$trueadapter" "$((trueadapter - truedirect))"
