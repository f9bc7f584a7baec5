#!/usr/bin/env bash
# The standalone app live on a private PipeWire graph (pipewire-graph.sh: a
# null sink, a virtual source, WirePlumber), through PipeWire's JACK: at first
# start, with an application's client (audio outputs, a MIDI port) already
# there, it joins the graph at its hardware: outputs 1 and 2 to the null
# sink's playback ports, input 1 connected to nothing (the graph has no
# physical capture port), never to the application or a monitor. Our player
# and recorder clients send the benchmarks' plucked strings through it: what
# comes out equals glintcraft-render bit for bit, stereo and mono into input
# 1 on both outputs; it keeps playing through quantum changes; PipeWire is
# killed and started again and the app rejoins it by itself within 5 s,
# exact again; it quits on SIGTERM with its settings saved. A take that
# differs after an xrun the clients saw is tried again with a fresh app; a
# difference without an xrun fails at once.
# Usage: standalone-live-pipewire.sh APP SETTINGS_PROBE LIVE_PROBE RENDER
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
source "$(dirname "$0")/pipewire-graph.sh"
source "$(dirname "$0")/live-graph.sh"
app_binary="$1"; probe="$2"; live_binary="$3"; render="$4"

period=1024
decoy_pid=""

# The app and our clients load PipeWire's libjack.
app="$work/app"
printf '#!/bin/sh\nexec pw-jack "%s"\n' "$app_binary" > "$app"
chmod +x "$app"
live() { pw-jack "$live_binary" "$@"; }
jack_prefix=pw-jack
# PipeWire tells the app of a take's connections later than jackd does: each
# take starts 2 s after connecting.
take_options="--settle 2"

stop_everything() {
    stop_app_on_exit
    [[ -n "$decoy_pid" ]] && kill -KILL "$decoy_pid" 2>/dev/null
    stop_pipewire KILL
    return 0
}
trap stop_everything EXIT

# Waits up to SECONDS for the app's outputs 1 and 2 on the null sink's
# playback ports, with nothing connected into the app.
wait_for_app_in_graph() {
    local seconds="$1" graph=""
    for _ in $(seq $(( seconds * 10 ))); do
        graph="$(connections)"
        if grep -qx "Glintcraft:out_1 Null Sink:playback_FL" <<< "$graph" \
            && grep -qx "Glintcraft:out_2 Null Sink:playback_FR" <<< "$graph"; then
            grep -q " Glintcraft:in_" <<< "$graph" && fail "an input of the app is connected: $(grep Glintcraft <<< "$graph")"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

start_app_in_graph() {
    start_app
    wait_for_app_in_graph 5 || fail "the app did not join PipeWire's graph with outputs 1 and 2 on the null sink: $(connections)"
}

echo "== the signals, the sound (String Age 0.8, BASS) and what the renderer makes of them"
# The first pluck starts at once: the renderer's processor and the app's both
# start at the sound's amounts, so no lead-in hides a ramp.
live signal "$work/stereo.wav" --channels 2 --seconds 2
live signal "$work/mono.wav" --channels 1 --seconds 2
"$render" --quiet --set stringAge=0.8 --set instrument=1 --save-state "$work/sound.state" "$work/mono.wav" "$work/unused.wav"
"$render" --quiet --state "$work/sound.state" --block "$period" "$work/stereo.wav" "$work/stereo-render.wav"
"$render" --quiet --state "$work/sound.state" --block "$period" "$work/mono.wav" "$work/mono-render.wav"
mkdir -p "$(dirname "$settings")"
live settings "$settings" --state "$work/sound.state"

start_pipewire
set_quantum "$period"

echo "== first start next to an application with audio and MIDI ports: the app joins at the hardware"
live decoy --seconds 600 > /dev/null 2>&1 &
decoy_pid=$!
for _ in $(seq 50); do
    pw-jack jack_lsp 2>/dev/null | grep -q "^glintcraft-decoy:midi_out" && break
    sleep 0.1
done
start_app_in_graph
echo "first start connected: $(connections | grep Glintcraft | tr '\n' ';')"
kill "$decoy_pid" 2>/dev/null || true
wait "$decoy_pid" 2>/dev/null || true
decoy_pid=""

echo "== stereo through the app equals the render at quantum $period"
take "stereo pluck" --play "$work/stereo.wav" --into Glintcraft:in_1,Glintcraft:in_2 \
    --record Glintcraft:out_1,Glintcraft:out_2 --expect "$work/stereo-render.wav" --find-delay
delay="$(awk '/^graph delay/ { print $3 }' "$work/take.log")"
echo "graph delay: $delay frames"

echo "== mono into input 1 alone: both outputs equal the mono render"
take "mono into input 1" --play "$work/mono.wav" --into Glintcraft:in_1 \
    --record Glintcraft:out_1,Glintcraft:out_2 --expect "$work/mono-render.wav" --delay "$delay"

echo "== the quantum changes while playing: up to 2048, down to 256"
live take --name "quantum change" --play "$work/stereo.wav" --loop --seconds 6 \
    --into Glintcraft:in_1,Glintcraft:in_2 --record Glintcraft:out_1,Glintcraft:out_2 --kept-playing \
    > "$work/quantum.log" 2>&1 &
quantum_take=$!
sleep 3
set_quantum 2048
sleep 1.5
set_quantum 256
status=0
wait "$quantum_take" || status=$?
cat "$work/quantum.log"
[[ "$status" == 0 ]] || fail "$(grep -m1 . "$work/quantum.log")"
set_quantum "$period"

echo "== PipeWire is killed while the app plays: the app lives on"
live take --name "playing" --play "$work/stereo.wav" --loop --seconds 30 \
    --into Glintcraft:in_1,Glintcraft:in_2 > /dev/null 2>&1 &
player=$!
sleep 2
stop_pipewire KILL
wait "$player" 2>/dev/null || true
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the app died with PipeWire"
grep -q 'deviceType="JACK"' "$settings" || fail "the settings lost the JACK device setup with the server"

echo "== PipeWire comes back: the app rejoins it by itself within 5 s"
start_pipewire
back="$(date +%s.%N)"
set_quantum "$period"
wait_for_app_in_graph 5 || fail "the app did not rejoin PipeWire within 5 s: $(connections)"
echo "rejoined $(awk -v start="$back" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }') s after PipeWire's ports appeared"
take "stereo pluck after PipeWire came back" --play "$work/stereo.wav" --into Glintcraft:in_1,Glintcraft:in_2 \
    --record Glintcraft:out_1,Glintcraft:out_2 --expect "$work/stereo-render.wav" --delay "$delay"

echo "== SIGTERM: exit 0, the settings written"
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM on PipeWire: exit status $exit_status"
grep -q 'deviceType="JACK"' "$settings" || fail "the settings hold no JACK device setup"
grep -q 'audioOutputDeviceName="Null Sink"' "$settings" || fail "the settings do not name the null sink: $(grep -o '<DEVICESETUP[^>]*>' "$settings")"
[[ "$(saved_value stringAge)" == 0.8 && "$(saved_value instrument)" == 1 ]] \
    || fail "the settings lost the sound: stringAge $(saved_value stringAge), instrument $(saved_value instrument)"
stop_pipewire KILL
rm -rf "$work"
echo "all good"
