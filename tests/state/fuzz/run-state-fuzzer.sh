#!/usr/bin/env bash
# Runs the saved-state fuzzer for a number of seconds from real saved states and
# the corpus of earlier runs, then prints inputs, seconds and inputs per second.
# Usage: run-state-fuzzer.sh BUILD_TREE SECONDS [libFuzzer options]
set -euo pipefail

build="$1"
seconds="$2"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fuzzer="$build/tests/state/fuzz/GlintcraftStateFuzzer"
seeds="$build/fuzz/seeds"
corpus="$build/fuzz/corpus"       # kept between runs: each run starts where the last stopped
artifacts="$build/fuzz/artifacts"
log="$build/fuzz/last-run.log"

mkdir -p "$seeds" "$corpus" "$artifacts"
"$build/tests/state/fuzz/GlintcraftStateSeeds" "$seeds"

# Crashes and reports land in $artifacts; replay one with: GlintcraftStateFuzzer FILE
status=0
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -max_len=16384 -timeout=10 -rss_limit_mb=4096 \
    -dict="$here/state.dict" -artifact_prefix="$artifacts/" "$@" "$corpus" "$seeds" > "$log" 2>&1 || status=$?

grep -E "^#[0-9]+ +(INITED|DONE)|^stat::|ERROR|state fuzzer:|SUMMARY" "$log" || true

inputs=$(awk '/^stat::number_of_executed_units:/ { print $2 }' "$log")
rate=$(awk '/^stat::average_exec_per_sec:/ { print $2 }' "$log")
echo "state fuzzer: ${inputs:-0} inputs in ${seconds} s, ${rate:-0} inputs/s, corpus $(ls "$corpus" | wc -l) files, exit ${status}"

if ((status != 0)); then
    echo "state fuzzer: failure, full log in $log, input in $artifacts:"; ls "$artifacts"
    tail -40 "$log"
fi
exit "$status"
