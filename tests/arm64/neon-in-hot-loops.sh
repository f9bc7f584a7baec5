#!/usr/bin/env bash
# The arm64 engine's hot loops run on AdvSIMD: in the disassembly of the
# arm64 glintcraft-render, each function of the sound's per-sample work holds
# vector instructions on two lanes (.2s, the channel pairs) or four (.4s, the
# block peak and SLEEF's tiles), and the NEON tiles call SLEEF's AdvSIMD
# functions. Fails when a path is compiled out to scalar code. Prints, for each
# function, its vector and scalar floating-point instructions.
# Usage: neon-in-hot-loops.sh ARM64_BINARY
set -euo pipefail

binary="$1"
objdump=aarch64-linux-gnu-objdump
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$objdump" -d -C --no-show-raw-insn "$binary" > "$work/disassembly"

# Function (as the demangled name begins) | the lanes it must use.
hot=(
    "TransientEnhancer::process|2s"
    "PresenceEQ::process|2s"
    "HarmonicExciter::process|2s"
    "SustainShaper::process|2s"
    "GlintcraftAudioProcessor::processBlock|4s"
    "VectorMath::Neon::tanh|4s"
    "VectorMath::Neon::log10|4s"
    "VectorMath::Neon::exp10|4s"
)

failures=0
printf '%-42s %8s %8s %8s\n' function ".2s ops" ".4s ops" "scalar"
for entry in "${hot[@]}"; do
    name="${entry%%|*}"; lanes="${entry##*|}"
    # Every function whose name begins so, lambdas inside it included.
    awk -v name="$name" '
        /^[0-9a-f]+ <.*>:$/ { inside = index($0, "<" name) > 0 }
        inside' "$work/disassembly" > "$work/function"
    if [[ ! -s "$work/function" ]]; then
        echo "FAIL: no function $name in $binary"
        failures=$((failures + 1))
        continue
    fi
    pairs=$(grep -cE '\bv[0-9]+\.2s\b' "$work/function" || true)
    quads=$(grep -cE '\bv[0-9]+\.4s\b' "$work/function" || true)
    scalar=$(grep -E '^\s+[0-9a-f]+:\s+f[a-z]+\s+s[0-9]+,' "$work/function" | grep -cvE '\bv[0-9]+\.' || true)
    printf '%-42s %8d %8d %8d\n' "$name" "$pairs" "$quads" "$scalar"
    count=$([[ "$lanes" == 2s ]] && echo "$pairs" || echo "$quads")
    if ((count == 0)); then
        echo "FAIL: $name has no AdvSIMD instructions on .$lanes lanes"
        failures=$((failures + 1))
    fi
done

for function in Sleef_tanhf4_u35advsimd Sleef_log10f4_u10advsimd Sleef_exp10f4_u10advsimd; do
    grep -q "bl.*<$function@plt>" "$work/disassembly" || { echo "FAIL: nothing calls $function"; failures=$((failures + 1)); }
done

((failures == 0)) || exit 1
echo "AdvSIMD in every hot loop"
