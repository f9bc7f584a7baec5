#!/usr/bin/env bash
# The standalone app started plainly (no pw-jack) on a desktop as Debian 12
# installs it: a private PipeWire graph with WirePlumber (pipewire-graph.sh),
# ALSA's default through PipeWire's ALSA plug-in (loaded by an ALSA
# configuration in the test's home), PipeWire's libjack installed but outside
# the library path, and no JACK server.
#
# Leg "jack": the app finds PipeWire's libjack by itself and joins the graph as
# a JACK client at the hardware. A marker played into its input and recorded,
# with the player's own port, by one recorder gives the frames it adds (0:
# it runs inside the graph's cycle); the graph's period while it plays is
# 128, read by a JACK client, and goes back once it quits; what it gives out
# equals glintcraft-render bit for bit.
# Leg "alsa": PipeWire's libjack is hidden from the app (a tmpfs over its
# folder, in a mount namespace of the app's own), so it plays through ALSA's
# default: at the graph's rate, with a period of 256 frames or less, adding
# three of its periods at most.
# On each leg PipeWire is killed while the app plays: for the 10 s it is away
# the app grows by less than 10 MB and uses less than 2% of a core, and it
# plays again by itself within 5 s of PipeWire's return (bit for bit on the
# JACK leg). Figures go to stdout as "figure NAME VALUE".
# Usage: standalone-live-desktop.sh APP SETTINGS_PROBE LIVE_PROBE RENDER PIPEWIRE_ALSA jack|alsa
#   PIPEWIRE_ALSA: Debian's pipewire-alsa package unpacked (scripts/setup does it)
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
source "$(dirname "$0")/pipewire-graph.sh"
source "$(dirname "$0")/live-graph.sh"
app_binary="$1"; probe="$2"; live_binary="$3"; render="$4"; pipewire_alsa="$5"; leg="$6"

# The app asks PipeWire's graph for this period.
live_period=128
# The takes compared bit for bit run at this one, forced for their length: a
# shared machine without real-time priority drops 2.7 ms cycles now and then.
exact_period=1024
# No JACK server answers through the system's libjack (whatever else runs on
# this machine); PipeWire's libjack pays the name no heed.
export JACK_DEFAULT_SERVER="glintcraft-none-$$" JACK_NO_START_SERVER=1

# Our own clients go through PipeWire's libjack the way pw-jack puts it first.
live() { pw-jack "$live_binary" "$@"; }
jack_prefix=pw-jack
take_options="--settle 2"

stop_everything() {
    stop_app_on_exit
    stop_jack_server
    stop_pipewire KILL
    return 0
}
trap stop_everything EXIT

echo "== a desktop's ALSA: the default device is PipeWire's, through pipewire-alsa"
plugins="$(find "$pipewire_alsa" -name libasound_module_pcm_pipewire.so -printf '%h' -quit)"
[[ -n "$plugins" ]] || fail "no pipewire-alsa in $pipewire_alsa (scripts/setup unpacks it)"
cat > "$HOME/.asoundrc" << EOF
pcm_type.pipewire { lib "$plugins/libasound_module_pcm_pipewire.so" }
ctl_type.pipewire { lib "$plugins/libasound_module_ctl_pipewire.so" }
<$pipewire_alsa/usr/share/alsa/alsa.conf.d/50-pipewire.conf>
<$pipewire_alsa/usr/share/alsa/alsa.conf.d/99-pipewire-default.conf>
EOF

# PipeWire's libjack, where pipewire-jack puts it; outside the library path.
jack_folder="$(dirname "$(ldconfig -p | awk '/libpipewire-0\.3\.so\.0 / { print $NF; exit }')")/pipewire-0.3/jack"
[[ -f "$jack_folder/libjack.so.0" ]] || fail "pipewire-jack's libjack is not in $jack_folder"
ldconfig -p | grep -q "$jack_folder" && fail "PipeWire's libjack is in the library path: this is not a desktop as installed"

app="$work/app"
case "$leg" in
    jack) printf '#!/bin/sh\nexec "%s"\n' "$app_binary" > "$app" ;;
    alsa)
        unshare -m sh -c "mount -t tmpfs none '$jack_folder'" 2> /dev/null \
            || { echo "no mount namespace to hide PipeWire's libjack in (not root?): skipped"; exit 77; }
        printf '#!/bin/sh\nexec unshare -m sh -c '"'"'mount -t tmpfs none "%s" && exec "%s"'"'"'\n' "$jack_folder" "$app_binary" > "$app" ;;
    *) fail "no leg $leg" ;;
esac
chmod +x "$app"

echo "== the signals, the sound (String Age 0.8, BASS) and what the renderer makes of them"
live signal "$work/stereo.wav" --channels 2 --seconds 2
live signal "$work/marker.wav" --channels 1 --seconds 1 --lead 0.25
"$render" --quiet --set stringAge=0.8 --set instrument=1 --save-state "$work/sound.state" "$work/marker.wav" "$work/unused.wav"
"$render" --quiet --state "$work/sound.state" --block "$exact_period" "$work/stereo.wav" "$work/stereo-render.wav"
mkdir -p "$(dirname "$settings")"
live settings "$settings" --state "$work/sound.state"

start_pipewire

# The graph goes back to the periods its nodes ask for.
release_quantum() {
    pw-metadata -n settings 0 clock.force-quantum 0 > /dev/null
}

# The graph's period as a JACK client playing into PORT sees it.
graph_period() {
    live take --name period --play "$work/marker.wav" --into "$1" --seconds 0.5 --settle 0.5 --onsets \
        | awk '/^period/ { print $2 }'
}
idle_period="$(graph_period "Null Sink:playback_FL")"
echo "the graph's period without the app: $idle_period"

# The app's ports as the graph names them: its own JACK client, or the
# streams PipeWire's ALSA plug-in opens for it.
app_inputs="" app_outputs=""
find_app_ports() {
    local ports
    if [[ "$leg" == jack ]]; then
        ports="$($jack_prefix jack_lsp 2>/dev/null | grep '^Glintcraft:' || true)"
        app_inputs="$(grep -m2 ':in_' <<< "$ports" | paste -sd, || true)"
        app_outputs="$(grep -m2 ':out_' <<< "$ports" | paste -sd, || true)"
    else
        ports="$($jack_prefix jack_lsp 2>/dev/null | grep '^PipeWire ALSA \[Glintcraft\]' || true)"
        app_inputs="$(grep -m2 -e ':input_' <<< "$ports" | paste -sd, || true)"
        app_outputs="$(grep -m2 -e ':output_' <<< "$ports" | paste -sd, || true)"
    fi
    [[ -n "$app_inputs" && -n "$app_outputs" ]]
}

# Waits up to SECONDS for the app's ports, its outputs on the null sink.
wait_for_app_in_graph() {
    for _ in $(seq $(( $1 * 10 ))); do
        if find_app_ports && connections | grep -qF "${app_outputs%%,*} Null Sink:playback_"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

start_app_in_graph() {
    start_app
    wait_for_app_in_graph 10 || fail "the app did not appear in PipeWire's graph: $(connections)"
}

echo "== started plainly, the app joins the graph ($leg)"
start_app_in_graph
echo "the app's ports: in $app_inputs, out $app_outputs"
if [[ "$leg" == jack ]]; then
    grep -q 'deviceType="JACK"' "$settings" 2> /dev/null || sleep 1.5
    grep -q 'deviceType="JACK"' "$settings" || fail "the saved setup is not JACK's: $(grep -o '<DEVICESETUP[^>]*>' "$settings")"
else
    $jack_prefix jack_lsp 2> /dev/null | grep -q '^Glintcraft:' && fail "the app reached PipeWire's JACK with its libjack hidden"
fi

echo "== a marker into the app's input; the player's port and the app's output recorded together"
live take --name marker --play "$work/marker.wav" --into "${app_inputs%%,*}" \
    --record "glintcraft-player:out_1,${app_outputs%%,*}" --seconds 1.5 --settle 2 --onsets > "$work/marker.log" 2>&1 \
    || { cat "$work/marker.log"; fail "the marker take failed"; }
cat "$work/marker.log"
playing_period="$(awk '/^period/ { print $2 }' "$work/marker.log")"
sent="$(awk '/^onset glintcraft-player/ { print $NF }' "$work/marker.log")"
heard="$(awk '/^onset/ && !/glintcraft-player/ { print $NF }' "$work/marker.log")"
[[ "$sent" =~ ^[0-9]+$ && "$heard" =~ ^[0-9]+$ ]] || fail "the marker did not come through: sent at $sent, heard at $heard"
added=$(( heard - sent ))
echo "figure frames-added $added"
echo "figure period-playing $playing_period"

if [[ "$leg" == jack ]]; then
    (( added == 0 )) || fail "the app adds $added frames between its ports in PipeWire's graph"
    [[ "$playing_period" == "$live_period" ]] || fail "the graph runs $playing_period frames a cycle while the app plays, not $live_period"

    echo "== stereo through the app equals the render (the graph held at $exact_period frames)"
    set_quantum "$exact_period"
    take "stereo pluck" --play "$work/stereo.wav" --into "$app_inputs" --record "$app_outputs" \
        --expect "$work/stereo-render.wav" --find-delay
    delay="$(awk '/^graph delay/ { print $3 }' "$work/take.log")"
    release_quantum
else
    # The rate and period the app's ALSA streams run at, as PipeWire has them:
    # the rate of the format they negotiated, and the latency they ask for.
    read -r rate buffer < <(pw-dump | /usr/bin/python3 -c '
import json, sys
for item in json.load(sys.stdin):
    info = item.get("info") or {}
    props = info.get("props") or {}
    if item.get("type") != "PipeWire:Interface:Node" or "Glintcraft" not in props.get("application.name", "") \
            or props.get("node.name") != "ALSA Playback":
        continue
    formats = (info.get("params") or {}).get("Format") or [{}]
    period = props.get("node.latency", "0/1").split("/")[0]
    print(formats[0].get("rate", 0), period)
    break')
    echo "the app's ALSA playback stream in PipeWire's graph: $rate Hz, $buffer frames a period"
    echo "figure alsa-rate $rate"
    echo "figure alsa-period $buffer"
    [[ "${rate%.*}" == 48000 ]] || fail "the app opened ALSA at ${rate:-an unknown rate}, not the graph's 48000"
    [[ -n "$buffer" ]] && (( buffer <= 256 )) || fail "the app's ALSA period is ${buffer:-unknown}, not 256 frames or less"
    (( added <= 3 * buffer )) || fail "the app adds $added frames through ALSA, more than three of its periods ($buffer)"
fi

echo "== PipeWire is killed while the app plays: the app waits at idle cost"
live take --name playing --play "$work/stereo.wav" --loop --seconds 30 --into "$app_inputs" > /dev/null 2>&1 &
player=$!
sleep 2
stop_pipewire KILL
wait "$player" 2> /dev/null || true
sleep 1
kill -0 "$app_pid" 2> /dev/null || fail "the app died with PipeWire"
ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }
rss_before="$(rss_kb)"; ticks_before="$(cpu_ticks)"
sleep 10
rss_after="$(rss_kb)"; ticks_after="$(cpu_ticks)"
grown_kb=$(( rss_after - rss_before ))
cpu_percent="$(awk -v t="$(( ticks_after - ticks_before ))" -v hz="$ticks_per_second" 'BEGIN { printf "%.1f", 100 * t / hz / 10 }')"
echo "figure away-growth-kb $grown_kb"
echo "figure away-cpu-percent $cpu_percent"
(( grown_kb < 10240 )) || fail "the app grew by $grown_kb kB in the 10 s PipeWire was away"
awk -v p="$cpu_percent" 'BEGIN { exit !(p < 2) }' || fail "the app used $cpu_percent% of a core while PipeWire was away"

echo "== PipeWire comes back: the app plays again by itself within 5 s"
start_pipewire
back="$(date +%s.%N)"
wait_for_app_in_graph 5 || fail "the app was not back in PipeWire's graph 5 s after PipeWire: $(connections)"
echo "figure back-after-seconds $(awk -v start="$back" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }')"
if [[ "$leg" == jack ]]; then
    set_quantum "$exact_period"
    take "stereo pluck after PipeWire came back" --play "$work/stereo.wav" --into "$app_inputs" --record "$app_outputs" \
        --expect "$work/stereo-render.wav" --delay "$delay"
    release_quantum
else
    take "playing after PipeWire came back" --play "$work/stereo.wav" --loop --seconds 3 --into "$app_inputs" \
        --record "$app_outputs" --kept-playing
fi

echo "== the app quits: the graph's period goes back"
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM: exit status $exit_status"
sleep 1
after_period="$(graph_period "Null Sink:playback_FL")"
echo "the graph's period after the app: $after_period"
[[ "$after_period" == "$idle_period" ]] || fail "the graph stayed at $after_period frames a cycle after the app quit (was $idle_period)"

if [[ "$leg" == jack ]]; then
    echo "== a buffer size chosen in the audio settings is what the graph runs"
    grep -q "audioDeviceBufferSize=\"$live_period\"" "$settings" || fail "the saved setup holds no $live_period-frame buffer"
    sed -i "s/audioDeviceBufferSize=\"$live_period\"/audioDeviceBufferSize=\"256\"/" "$settings"
    start_app_in_graph
    chosen_period="$(graph_period "${app_inputs%%,*}")"
    echo "the graph's period with 256 chosen: $chosen_period"
    [[ "$chosen_period" == 256 ]] || fail "with 256 frames chosen the graph runs $chosen_period"
    stop_app TERM

    echo "== a running jackd wins over PipeWire: at first start the app joins the JACK server"
    server="glintcraft-desktop-$$" period=1024
    JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 start_jack_server
    live settings "$settings" --state "$work/sound.state"
    JACK_DEFAULT_SERVER="$server" start_app
    joined=""
    for _ in $(seq 50); do
        JACK_DEFAULT_SERVER="$server" jack_lsp -c 2> /dev/null | grep -q "^Glintcraft:out_1" && { joined=yes; break; }
        sleep 0.1
    done
    [[ -n "$joined" ]] || fail "with jackd running the app did not join it: $(JACK_DEFAULT_SERVER="$server" jack_lsp 2>&1 | head -5)"
    $jack_prefix jack_lsp 2> /dev/null | grep -q '^Glintcraft:' && fail "with jackd running the app joined PipeWire's graph"
    stop_app TERM
    [[ "$exit_status" == 0 ]] || fail "SIGTERM on jackd: exit status $exit_status"
    stop_jack_server
fi

stop_pipewire KILL
rm -rf "$work"
echo "all good"
