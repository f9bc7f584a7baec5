#!/usr/bin/env bash
# Makes the Debian packages with scripts/package and checks them as a user's
# machine would meet them: lintian without errors, the desktop entry and the
# AppStream data valid, every file where it belongs; then installed with apt
# into a clean Debian 12 root, where every dependency must resolve, the
# binaries find every library (the ones JUCE opens at run time included),
# glintcraft-render renders a file, lv2ls lists the LV2 plug-in and the app
# shows its window on a virtual screen and quits with status 0 on SIGTERM;
# purging the packages must leave none of their files behind.
#
# The root is made by mmdebstrap from this machine's own apt sources and kept,
# with the packages apt downloads into it, in the project's cache folder.
# Usage: check-packages.sh BUILD_DIR    (runs as root: chroot and mounts)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(realpath "$1")"
cache="${GLINTCRAFT_CACHE:-$root/.cache}/package-test"
out="$build/packages"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }
step() { echo "== $* ($SECONDS s)"; }

if [[ $EUID -ne 0 ]]; then
    echo "SKIP: making and entering the clean root needs root"
    exit 77
fi

step "scripts/package"
GLINTCRAFT_BUILD_DIR="$build" "$root/scripts/package" "$out"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"

# Package | files it must hold | the only places its files may be.
packages=(
    "glintcraft|usr/bin/glintcraft usr/bin/glintcraft-render
        usr/share/applications/org.ostrel.glintcraft.desktop
        usr/share/metainfo/org.ostrel.glintcraft.metainfo.xml
        usr/share/man/man1/glintcraft.1.gz usr/share/man/man1/glintcraft-render.1.gz
        usr/share/icons/hicolor/16x16/apps/glintcraft.png usr/share/icons/hicolor/48x48/apps/glintcraft.png
        usr/share/icons/hicolor/256x256/apps/glintcraft.png usr/share/icons/hicolor/512x512/apps/glintcraft.png
        usr/share/doc/glintcraft/copyright usr/share/doc/glintcraft/changelog.gz
       |usr/bin/glintcraft(-render)?|usr/share/(applications|metainfo|man/man1|icons/hicolor/[0-9x]+/apps)/[^/]+|usr/share/doc/glintcraft/.*"
    "glintcraft-lv2|usr/lib/lv2/Glintcraft.lv2/manifest.ttl usr/lib/lv2/Glintcraft.lv2/libGlintcraft.so
        usr/share/doc/glintcraft-lv2/copyright
       |usr/lib/lv2/Glintcraft.lv2/.*|usr/share/doc/glintcraft-lv2/.*"
    "glintcraft-vst3|usr/lib/vst3/Glintcraft.vst3/Contents/x86_64-linux/Glintcraft.so
        usr/share/doc/glintcraft-vst3/copyright
       |usr/lib/vst3/Glintcraft.vst3/.*|usr/share/doc/glintcraft-vst3/.*"
)

debs=()
for entry in "${packages[@]}"; do
    IFS='|' read -r name required allowed <<< "$(tr -s ' \n' ' ' <<< "$entry")"
    deb="$out/${name}_${version}_${arch}.deb"
    [[ -f "$deb" ]] || fail "scripts/package made no $(basename "$deb")"
    debs+=("$deb")
    step "$name: file list"
    dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||; s|/$||' | grep -v '^$' > "$work/$name.list"
    for path in $required; do
        grep -qx "$path" "$work/$name.list" || fail "$name lacks /$path"
    done
    # Files only; their folders are the parents of these.
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||' > "$work/$name.files"
    stray="$(grep -Ev "^(${allowed// /})\$" "$work/$name.files" || true)"
    [[ -z "$stray" ]] || fail "$name holds files outside its places: $stray"
    dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
done

step "control fields"
# Linked (found by dpkg-shlibdeps) and opened at run time (listed by us): every one a dependency.
app_deb="$out/glintcraft_${version}_${arch}.deb"
dpkg-deb -f "$app_deb" Depends | tr ',|' '\n\n' | awk '{ print $1 }' > "$work/depends"
for dep in libc6 libstdc++6 libasound2 libfreetype6 libfontconfig1 \
           libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2 libxrender1; do
    grep -qx "$dep" "$work/depends" || fail "glintcraft does not depend on $dep"
done
[[ "$(dpkg-deb -f "$app_deb" Recommends)" == *libjack-jackd2-0* ]] || fail "glintcraft does not recommend JACK"

step "lintian"
lintian --fail-on error --display-level ">=warning" "${debs[@]}" || fail "lintian reports errors"

step "desktop entry and AppStream data"
dpkg-deb -x "$app_deb" "$work/app"
desktop-file-validate "$work/app/usr/share/applications/org.ostrel.glintcraft.desktop"
appstreamcli validate --no-net --explain "$work/app/usr/share/metainfo/org.ostrel.glintcraft.metainfo.xml"
# What users read names the version they installed.
grep -q "<release version=\"$version\"" "$work/app/usr/share/metainfo/org.ostrel.glintcraft.metainfo.xml" \
    || fail "the AppStream data lists no release $version"
for page in glintcraft glintcraft-render; do
    zcat "$work/app/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"Glintcraft $version\"" \
        || fail "man page $page is not for version $version"
done

# A clean Debian 12 root, minimal: essential packages and apt. Made afresh when
# the machine's apt sources change.
sources=(/etc/apt/sources.list.d/*.sources /etc/apt/sources.list)
sources_file=""
for f in "${sources[@]}"; do
    [[ -f "$f" ]] && grep -q debian "$f" && { sources_file="$f"; break; }
done
[[ -n "$sources_file" ]] || fail "no Debian apt sources on this machine"
key="$(sha256sum < "$sources_file" | cut -c1-16)"
tarball="$cache/bookworm-apt-$key.tar"
mkdir -p "$cache/archives/partial"
if [[ ! -f "$tarball" ]]; then
    step "mmdebstrap: a new Debian 12 root"
    rm -f "$cache"/bookworm-apt-*.tar
    mmdebstrap --quiet --variant=apt --mode=root --format=tar bookworm "$tarball.part" "$sources_file"
    mv "$tarball.part" "$tarball"
fi

# What goes into the root: the packages, the app's window check, an input to render.
mkdir -p "$work/into/debs" "$work/into/host"
cp "${debs[@]}" "$work/into/debs/"
cp "$root/tests/host/standalone-window.sh" "$root/tests/host/standalone-driver.sh" "$work/into/host/"

# A short input for the renderer: one second of a decaying 110 Hz tone, stereo.
/usr/bin/python3 - "$work/into/in.wav" <<'PY'
import math, struct, sys, wave
rate = 48000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for n in range(rate):
        v = int(12000 * math.exp(-3 * n / rate) * math.sin(2 * math.pi * 110 * n / rate))
        frames += struct.pack("<hh", v, v)
    w.writeframes(bytes(frames))
PY

# The checks inside the root.
cat > "$work/into/inside.sh" <<'INSIDE'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "== $* ($SECONDS s)"; }
# A throwaway root: dpkg need not sync every file it writes.
apt_get() { apt-get -q -o APT::Install-Recommends=false -o Dpkg::Use-Pty=0 -o Dpkg::Options::=--force-unsafe-io "$@"; }

step "apt-get install ./*.deb into the clean root"
apt_get update > /dev/null
apt_get install -y /tmp/debs/*.deb > /tmp/apt.log || { cat /tmp/apt.log; fail "apt-get could not install the packages"; }
grep -E '^(Setting up|Unpacking) ' /tmp/apt.log | sed -n 's/^Setting up //p' | tr '\n' ' '; echo

step "every library found, with only the packages' dependencies installed"
for elf in /usr/bin/glintcraft /usr/bin/glintcraft-render /usr/lib/lv2/Glintcraft.lv2/libGlintcraft.so \
           /usr/lib/vst3/Glintcraft.vst3/Contents/x86_64-linux/Glintcraft.so; do
    ! ldd "$elf" | grep 'not found' || fail "$elf misses a library"
done
for lib in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrandr.so.2 libXrender.so.1; do
    ldconfig -p | grep -q "$lib " || fail "JUCE opens $lib at run time, and no dependency installs it"
done

step "test tools: a virtual screen, xdotool, lv2ls"
apt_get install -y xvfb xauth xdotool x11-utils lilv-utils > /tmp/apt-tools.log || { cat /tmp/apt-tools.log; fail "test tools"; }

step "glintcraft-render renders a file"
glintcraft-render --list | grep -q stringAge || fail "glintcraft-render --list shows no stringAge"
glintcraft-render --quiet --set stringAge=0.7 /tmp/in.wav /tmp/out.wav
[[ "$(head -c 4 /tmp/out.wav)" == RIFF && $(stat -c %s /tmp/out.wav) -gt 384000 ]] || fail "no rendered WAV"

step "lv2ls lists the plug-in, for a person as for root"
lv2ls | grep -qx 'urn:ostrel:glintcraft' || { lv2ls; fail "lv2ls does not list urn:ostrel:glintcraft"; }
# Hosts run as the person, not as root: every file of both bundles must be
# readable, and every folder open, to a user who owns none of them.
as_person() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent "$@"; }
as_person lv2ls | grep -qx 'urn:ostrel:glintcraft' || fail "lv2ls run by a person does not list urn:ostrel:glintcraft"
for bundle in /usr/lib/lv2/Glintcraft.lv2 /usr/lib/vst3/Glintcraft.vst3; do
    while read -r path; do
        if [[ -d "$path" ]]; then
            as_person test -r "$path" -a -x "$path" || fail "a person cannot open the folder $path ($(stat -c %A "$path"))"
        else
            as_person test -r "$path" || fail "a person cannot read $path ($(stat -c %A "$path"))"
        fi
    done < <(find "$bundle")
done

step "the app started as the desktop menu starts it shows its window and quits on SIGTERM"
# The menu runs the desktop entry's Exec line (without its field codes), found on PATH.
entry=/usr/share/applications/org.ostrel.glintcraft.desktop
menu_command="$(sed -n 's/^Exec=//p' "$entry" | sed 's/ %[fFuUick]//g')"
[[ "$menu_command" != *" "* ]] || fail "the menu's command takes arguments the test does not know: $menu_command"
menu_program="$(command -v "$menu_command")" || fail "the desktop entry starts \"$menu_command\", which no package installs"
dpkg -S "$menu_program" | grep -q '^glintcraft:' || fail "the menu's $menu_program is not the app's package's"
# Its own network namespace: the virtual screen's abstract socket cannot meet
# another test's display of the same number.
unshare --net bash /tmp/host/standalone-window.sh "$menu_program"

step "purge: nothing of the packages left behind"
cat /var/lib/dpkg/info/glintcraft.list /var/lib/dpkg/info/glintcraft-lv2.list /var/lib/dpkg/info/glintcraft-vst3.list \
    | sort -u > /tmp/installed-paths
apt_get purge -y glintcraft glintcraft-lv2 glintcraft-vst3 > /tmp/apt-purge.log || { cat /tmp/apt-purge.log; fail "purge"; }
left=""
while read -r path; do
    [[ -e "$path" ]] || continue
    # Folders other packages still use may stay.
    [[ -d "$path" ]] && dpkg-query -S "$path" > /dev/null 2>&1 && continue
    [[ -d "$path" && "$path" =~ ^/(usr|usr/bin|usr/lib|usr/share|usr/share/doc|usr/share/man|usr/share/man/man1)$ ]] && continue
    left+=" $path"
done < /tmp/installed-paths
stray="$(find / -xdev \( -path /proc -o -path /tmp -o -path /root \) -prune -o -iname '*glintcraft*' -print)"
[[ -z "$left" && -z "$stray" ]] || fail "left behind:$left $stray"
echo "purged clean"
INSIDE

step "into the clean root"
# The root lives in memory, in a mount namespace of its own: it and its mounts
# are gone when the checks end, with nothing to delete.
unshare --mount --propagation private --fork bash -c '
    set -e
    r="$1"; tarball="$2"; into="$3"; archives="$4"
    mkdir -p "$r"
    mount -t tmpfs -o size=4g tmpfs "$r"
    tar -xpf "$tarball" -C "$r" --numeric-owner
    cp /etc/resolv.conf "$r/etc/resolv.conf"
    cp -r "$into"/. "$r/tmp/"
    mount -t proc proc "$r/proc"
    mkdir -p "$r/dev/shm"
    mount -t tmpfs tmpfs "$r/dev/shm"
    mount --bind "$archives" "$r/var/cache/apt/archives"
    exec chroot "$r" /usr/bin/env -i bash /tmp/inside.sh
' bash "$work/root" "$tarball" "$work/into" "$cache/archives"

echo "packages checked in $SECONDS s"
