# A private PipeWire graph for the live tests, sourced by them: Debian's
# pipewire.conf with a null sink ("Audio/Sink") and a virtual source
# ("Audio/Source/Virtual") added, so the graph has physical playback and
# capture ports without a sound card, and WirePlumber as its session manager,
# on a D-Bus session of its own, in a private XDG_RUNTIME_DIR. The JACK
# clients (the app, the probes) load PipeWire's libjack through pw-jack.
# Needs: $work (a scratch directory), fail (from standalone-driver.sh).

pipewire_runtime="$work/pipewire-runtime"
pipewire_pid=""
# PipeWire's socket is found through it, by the server and every client.
export XDG_RUNTIME_DIR="$pipewire_runtime"

pipewire_config() {
    local conf="$1"
    awk '
        { print }
        /^context.objects = \[/ && ! done {
            print "    { factory = adapter args = { factory.name = support.null-audio-sink node.name = \"glintcraft-sink\""
            print "        node.description = \"Null Sink\" media.class = \"Audio/Sink\" audio.position = \"FL,FR\" } }"
            print "    { factory = adapter args = { factory.name = support.null-audio-sink node.name = \"glintcraft-source\""
            print "        node.description = \"Null Source\" media.class = \"Audio/Source/Virtual\" audio.position = \"FL,FR\" } }"
            done = 1
        }' /usr/share/pipewire/pipewire.conf > "$conf"
}

# Starts PipeWire and WirePlumber in a process group of their own (setsid),
# and waits up to 10 s for the null sink's playback ports in the JACK graph.
start_pipewire() {
    mkdir -p "$pipewire_runtime"
    chmod 700 "$pipewire_runtime"
    [[ -f "$work/pipewire.conf" ]] || pipewire_config "$work/pipewire.conf"
    setsid dbus-run-session -- \
        sh -c "pipewire -c '$work/pipewire.conf' & sleep 1; wireplumber & wait" >> "$work/pipewire.log" 2>&1 &
    pipewire_pid=$!
    for _ in $(seq 100); do
        pw-jack jack_lsp 2>/dev/null | grep -q "playback_FL" && return 0
        sleep 0.1
    done
    cat "$work/pipewire.log"
    fail "PipeWire did not start"
}

# Sets the graph's period (PipeWire's quantum) and waits up to 5 s for the
# JACK clients to see it.
set_quantum() {
    pw-metadata -n settings 0 clock.force-quantum "$1" > /dev/null
    for _ in $(seq 50); do
        [[ "$(pw-jack jack_bufsize 2>/dev/null | awk '{ print $NF; exit }')" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "PipeWire's quantum did not become $1"
}

# Stops the whole process group: D-Bus, PipeWire, WirePlumber. SIGNAL (KILL
# by default) as a crash would, TERM as a restart would.
stop_pipewire() {
    [[ -n "$pipewire_pid" ]] || return 0
    kill -"${1:-KILL}" -- -"$pipewire_pid" 2>/dev/null || true
    for _ in $(seq 30); do
        kill -0 -- -"$pipewire_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- -"$pipewire_pid" 2>/dev/null || true
    wait "$pipewire_pid" 2>/dev/null || true
    pipewire_pid=""
}
