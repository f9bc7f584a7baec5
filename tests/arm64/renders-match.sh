#!/usr/bin/env bash
# The arm64 renderer, under qemu-aarch64, against the x86-64 one: the
# benchmarks' plucked strings, guitar and bass, mono and stereo, at 44.1 and
# 48 kHz, and String Age swept over its range, each within 1e-6 of the x86-64
# render. On an AVX-512 machine they come out equal bit for bit: SLEEF's
# AdvSIMD functions compute as its FMA build for x86 does, the engine's own
# arithmetic is never contracted into fused multiply-adds (-ffp-contract=off),
# and the C library gives the same coefficients on both. The bound leaves
# room for what may differ in a last bit: SLEEF's other x86 builds (SSE2 has
# no FMA) and another C library's scalar functions.
# Usage: renders-match.sh X86_RENDER ARM64_RENDER LIVE_PROBE
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
x86_render="$1"; arm64_render="$2"; probe="$3"
tolerance=1e-6
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for rate in 44100 48000; do
    for channels in 1 2; do
        "$probe" signal "$work/plucks-$rate-$channels.wav" --channels "$channels" --seconds 3 --rate "$rate"
    done
done

failures=0
check() {
    local name="$1" input="$2"
    shift 2
    "$x86_render" --quiet "$@" "$input" "$work/x86.wav" > /dev/null
    qemu-aarch64 -L / "$arm64_render" --quiet "$@" "$input" "$work/arm64.wav" > /dev/null
    printf '%-40s ' "$name:"
    /usr/bin/python3 "$here/largest-difference.py" "$work/x86.wav" "$work/arm64.wav" "$tolerance" || failures=$((failures + 1))
}

for rate in 44100 48000; do
    for channels in 1 2; do
        for instrument in 0 1; do
            name="$([[ $instrument == 0 ]] && echo guitar || echo bass), $([[ $channels == 1 ]] && echo mono || echo stereo), $rate Hz"
            check "$name" "$work/plucks-$rate-$channels.wav" --set instrument=$instrument --set stringAge=0.7
        done
    done
done

for age in 0 0.25 0.5 0.75 1; do
    check "String Age $age (guitar, stereo, 48000 Hz)" "$work/plucks-48000-2.wav" --set stringAge=$age
done

if ((failures)); then
    echo "FAIL: $failures renders differ by more than $tolerance"
    exit 1
fi
echo "all renders within $tolerance"
