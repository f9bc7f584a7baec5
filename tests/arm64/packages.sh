#!/usr/bin/env bash
# The arm64 packages as scripts/package --arch arm64 makes them: built for
# arm64 (their Architecture field and every ELF file in them), lintian clean,
# with the same dependencies dpkg-shlibdeps finds for the x86-64 ones, and
# holding the same files in the same places, the VST3's binary in its
# aarch64-linux folder where the x86-64 one has x86_64-linux. Prints each
# arm64 package's file list.
# Usage: packages.sh X86_BUILD_DIR ARM64_BUILD_DIR
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
x86_build="$(realpath "$1")"; arm64_build="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
failures=0

GLINTCRAFT_BUILD_DIR="$x86_build" "$root/scripts/package" "$work/amd64" > /dev/null
GLINTCRAFT_ARM64_BUILD_DIR="$arm64_build" "$root/scripts/package" --arch arm64 "$work/arm64" > /dev/null

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$x86_build/CMakeCache.txt")"
debs=()
for package in glintcraft glintcraft-lv2 glintcraft-vst3; do
    x86_deb="$work/amd64/${package}_${version}_amd64.deb"
    deb="$work/arm64/${package}_${version}_arm64.deb"
    [[ -f "$deb" ]] || { fail "no $(basename "$deb")"; continue; }
    debs+=("$deb")

    echo "== $package (arm64)"
    dpkg-deb -c "$deb" | awk '{ print $1, $NF }' | sed 's| \./| /|' | tee "$work/$package.arm64"
    dpkg-deb -c "$x86_deb" | awk '{ print $1, $NF }' | sed 's| \./| /|; s|/x86_64-linux|/aarch64-linux|' > "$work/$package.amd64"
    diff -u "$work/$package.amd64" "$work/$package.arm64" > "$work/diff" || fail "$package: files or modes differ from amd64: $(cat "$work/diff")"

    [[ "$(dpkg-deb -f "$deb" Architecture)" == arm64 ]] || fail "$package: Architecture $(dpkg-deb -f "$deb" Architecture)"
    for field in Depends Recommends; do
        [[ "$(dpkg-deb -f "$deb" "$field")" == "$(dpkg-deb -f "$x86_deb" "$field")" ]] \
            || fail "$package: $field '$(dpkg-deb -f "$deb" "$field")', amd64 has '$(dpkg-deb -f "$x86_deb" "$field")'"
    done
    echo "Depends: $(dpkg-deb -f "$deb" Depends)"

    dpkg-deb -x "$deb" "$work/$package"
    while IFS= read -r -d '' file; do
        if file -b "$file" | grep -q '^ELF' && ! file -b "$file" | grep -q 'ARM aarch64'; then
            fail "$package: ${file#"$work/$package"} is not an arm64 ELF file"
        fi
    done < <(find "$work/$package" -type f -print0)
done

echo "== lintian"
lintian --fail-on error --display-level ">=warning" "${debs[@]}" || fail "lintian reports errors"

((failures == 0)) || exit 1
echo "arm64 packages as the amd64 ones"
