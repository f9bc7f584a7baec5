#!/usr/bin/env bash
# The standalone app live on a JACK server of the test's own (the dummy
# driver, 48 kHz, a private server name): at first start it joins the server
# with input 1 alone and both outputs; our player and recorder clients send
# the benchmarks' plucked strings through it, and what comes out equals
# glintcraft-render at the server's period, bit for bit, stereo and mono into
# input 1 on both outputs; it keeps playing through buffer size changes with
# nothing allocated on JACK's process thread; it outlives the server, rejoins
# it by itself when it returns (at 44.1 kHz, where it equals the render at
# that rate), and quits on SIGTERM with its settings saved. At first start an
# application's client (audio outputs, a MIDI port) is already there: the app
# takes the sound card all the same.
# A take that differs after an xrun the clients saw is tried again with a
# fresh app (the server runs without real-time priority on a shared machine);
# a difference without an xrun fails at once.
# Usage: standalone-live-jack.sh APP SETTINGS_PROBE LIVE_PROBE RENDER ALLOCATION_COUNTER
set -euo pipefail

source "$(dirname "$0")/standalone-driver.sh"
source "$(dirname "$0")/live-graph.sh"
app_binary="$1"; probe="$2"; live_binary="$3"; render="$4"; counter="$5"

period=1024
server="glintcraft-live-$$"
export JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
live() { "$live_binary" "$@"; }

# The app counts the allocations made on JACK's process thread and writes
# the count when it quits.
allocations="$work/allocations"
app="$work/app"
printf '#!/bin/sh\nLD_PRELOAD="%s" GLINTCRAFT_ALLOCATION_REPORT="%s" exec "%s"\n' "$counter" "$allocations" "$app_binary" > "$app"
chmod +x "$app"

stop_everything() {
    stop_app_on_exit
    stop_jack_server
    return 0
}
trap stop_everything EXIT

# Waits up to SECONDS for the app's ports, connected as its saved setup says:
# input 1 from the server's first capture port, outputs 1 and 2 to playback.
wait_for_app_in_graph() {
    local seconds="$1" graph=""
    for _ in $(seq $(( seconds * 10 ))); do
        graph="$(connections)"
        if grep -qx "system:capture_1 Glintcraft:in_1" <<< "$graph" \
            && grep -qx "Glintcraft:out_1 system:playback_1" <<< "$graph" \
            && grep -qx "Glintcraft:out_2 system:playback_2" <<< "$graph"; then
            grep -q "Glintcraft:in_2" <<< "$graph" && fail "input 2 is connected too: $(grep Glintcraft <<< "$graph")"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

start_app_in_graph() {
    start_app
    wait_for_app_in_graph 5 || fail "the app did not join the JACK server as Glintcraft with input 1 and both outputs: $(connections)"
}

echo "== the signals, the sound (String Age 0.8, BASS) and what the renderer makes of them"
# The first pluck starts at once: the renderer's processor, prepared with the
# saved sound in place, and the app's, which has played only silence since it
# was prepared, both start at the sound's amounts, so no lead-in hides a ramp.
live signal "$work/stereo.wav" --channels 2 --seconds 2
live signal "$work/mono.wav" --channels 1 --seconds 2
"$render" --quiet --set stringAge=0.8 --set instrument=1 --save-state "$work/sound.state" "$work/mono.wav" "$work/unused.wav"
"$render" --quiet --state "$work/sound.state" --block "$period" "$work/stereo.wav" "$work/stereo-render.wav"
"$render" --quiet --state "$work/sound.state" --block "$period" "$work/mono.wav" "$work/mono-render.wav"
mkdir -p "$(dirname "$settings")"
live settings "$settings" --state "$work/sound.state"

start_jack_server

# Where JACK is not installed the app must still start, with ALSA alone: as
# root, libjack is hidden from it in a mount namespace of its own.
libjack="$(readlink -f "$(ldconfig -p | awk '/libjack\.so\.0 / { print $NF; exit }')")"
if [[ "$(id -u)" == 0 && -f "$libjack" ]] && unshare -m true 2> /dev/null; then
    echo "== without libjack the app starts all the same, and stays out of the graph"
    printf '#!/bin/sh\nexec unshare -m sh -c '"'"'mount --bind /dev/null "%s" && exec "%s"'"'"'\n' "$libjack" "$app_binary" > "$work/app-without-jack"
    chmod +x "$work/app-without-jack"
    with_jack="$app"; app="$work/app-without-jack"
    start_app
    sleep 1
    kill -0 "$app_pid" 2> /dev/null || fail "without libjack the app did not stay up"
    jack_lsp | grep -q "^Glintcraft:" && fail "without libjack the app still reached the JACK server"
    stop_app TERM
    [[ "$exit_status" == 0 ]] || fail "without libjack: exit status $exit_status"
    app="$with_jack"
else
    echo "== (not root, or no mount namespaces: the start without libjack is not tried)"
fi

echo "== first start next to a running server and an application: the app joins the sound card, input 1 alone, both outputs"
live decoy --seconds 600 > /dev/null 2>&1 &
decoy=$!
for _ in $(seq 50); do
    jack_lsp 2>/dev/null | grep -q "^glintcraft-decoy:midi_out" && break
    sleep 0.1
done
start_app_in_graph
[[ "$(connections | grep "^Glintcraft:in_")" == "Glintcraft:in_1 system:capture_1" ]] \
    || fail "the app's inputs are connected to more than the sound card: $(connections | grep "^Glintcraft:in_")"
echo "first start connected: $(connections | grep "^Glintcraft:" | tr '\n' ';')"
kill "$decoy" 2>/dev/null || true
wait "$decoy" 2>/dev/null || true

echo "== stereo through the app equals the render at block $period"
take "stereo pluck" --play "$work/stereo.wav" --into Glintcraft:in_1,Glintcraft:in_2 \
    --record Glintcraft:out_1,Glintcraft:out_2 --expect "$work/stereo-render.wav" --find-delay
delay="$(awk '/^graph delay/ { print $3 }' "$work/take.log")"
echo "graph delay: $delay frames"

echo "== mono into input 1 alone: both outputs equal the mono render"
take "mono into input 1" --play "$work/mono.wav" --into Glintcraft:in_1 \
    --record Glintcraft:out_1,Glintcraft:out_2 --expect "$work/mono-render.wav" --delay "$delay"

echo "== the buffer size changes while playing: up to 2048, down to 256"
live take --name "buffer size change" --play "$work/stereo.wav" --loop --seconds 6 \
    --into Glintcraft:in_1,Glintcraft:in_2 --record Glintcraft:out_1,Glintcraft:out_2 --kept-playing \
    > "$work/bufsize.log" 2>&1 &
bufsize_take=$!
sleep 3
jack_bufsize 2048 > /dev/null || fail "jack_bufsize 2048 failed"
sleep 1.5
jack_bufsize 256 > /dev/null || fail "jack_bufsize 256 failed"
status=0
wait "$bufsize_take" || status=$?
cat "$work/bufsize.log"
[[ "$status" == 0 ]] || fail "$(grep -m1 . "$work/bufsize.log")"

echo "== SIGTERM on JACK: exit 0, nothing allocated on the audio thread"
stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM on JACK: exit status $exit_status"
read -r _ allocated _ callbacks < "$allocations" || fail "no allocation count written"
(( callbacks > 0 )) || fail "the allocation counter saw no process callback"
if (( allocated > 0 )); then
    sed -n '/allocation on the audio thread/,/libc/p' "$work/app.err"
    fail "$allocated allocations on JACK's process thread in $callbacks callbacks (the first one's stack above)"
fi
echo "process callbacks: $callbacks, allocations in them: 0"
grep -q 'deviceType="JACK"' "$settings" || fail "the settings hold no JACK device setup"
[[ "$(saved_value stringAge)" == 0.8 && "$(saved_value instrument)" == 1 ]] \
    || fail "the settings lost the sound: stringAge $(saved_value stringAge), instrument $(saved_value instrument)"

echo "== the server is killed while the app plays: the app lives on and answers"
start_app_in_graph
live take --name "playing" --play "$work/stereo.wav" --loop --seconds 30 \
    --into Glintcraft:in_1,Glintcraft:in_2 > /dev/null 2>&1 &
player=$!
sleep 2
kill -KILL "$jack_pid"
wait "$jack_pid" 2>/dev/null || true
jack_pid=""
wait "$player" 2>/dev/null || true
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "the app died with the server"
xdotool windowsize "$window" 1400 700
answered=""
for _ in $(seq 30); do
    [[ "$(window_size)" != "1400 700" ]] && { answered=yes; break; }
    sleep 0.1
done
[[ -n "$answered" ]] || fail "the app's window stopped answering once the server was gone"
grep -q 'deviceType="JACK"' "$settings" || fail "the settings lost the JACK device setup with the server"

echo "== the server comes back at 44.1 kHz: the app rejoins it by itself within 5 s, exact at the new rate"
live signal "$work/stereo-44k.wav" --channels 2 --seconds 2 --rate 44100
"$render" --quiet --state "$work/sound.state" --block "$period" "$work/stereo-44k.wav" "$work/stereo-44k-render.wav"
start_jack_server 44100
back="$(date +%s.%N)"
wait_for_app_in_graph 5 || fail "the app did not rejoin the server within 5 s: $(connections)"
echo "rejoined $(awk -v start="$back" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }') s after the server answered"
take "stereo pluck at 44.1 kHz after the server came back" --play "$work/stereo-44k.wav" --into Glintcraft:in_1,Glintcraft:in_2 \
    --record Glintcraft:out_1,Glintcraft:out_2 --expect "$work/stereo-44k-render.wav" --find-delay

# Idle, the app hears of the server's death at once and closes the dead client
# while JACK's thread that told it may still be on its way out: a race, which
# took the app down now and then before it was mended (too seldom for these
# few rounds to show it every time). About 3 s a round.
echo "== the server killed three times more with nothing playing: the app lives on and rejoins each time"
for rate in 48000 44100 48000; do
    kill -KILL "$jack_pid"
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || fail "the app died with a server killed while it idled"
    start_jack_server "$rate"
    wait_for_app_in_graph 5 || fail "the app did not rejoin the server at $rate Hz within 5 s: $(connections)"
    sleep 1
done

stop_app TERM
[[ "$exit_status" == 0 ]] || fail "SIGTERM after the server came back: exit status $exit_status"
stop_jack_server
rm -rf "$work"
echo "all good"
