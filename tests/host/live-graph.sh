# What the live tests share, sourced after standalone-driver.sh: a private
# JACK server on the dummy driver, the graph's connections, and one take by
# the live probe, tried again with a fresh app after an xrun.
# The sourcing script sets server (the private server's name) and period, and
# defines live (the live probe, loading the graph's libjack) and
# start_app_in_graph; through PipeWire it sets jack_prefix to pw-jack, and
# take_options to what its takes add.

jack_pid=""
jack_prefix=""
take_options=""

# start_jack_server [RATE]: at 48 kHz unless told.
start_jack_server() {
    jackd -n "$server" --no-realtime -d dummy -r "${1:-48000}" -p "$period" >> "$work/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
        jack_lsp > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    cat "$work/jackd.log"
    fail "the JACK server did not start"
}

# The server is asked to stop, so that it gives up its place among JACK's
# servers (a killed one keeps it until a server of the same name starts).
stop_jack_server() {
    [[ -n "$jack_pid" ]] || return 0
    kill -TERM "$jack_pid" 2>/dev/null || true
    for _ in $(seq 30); do
        kill -0 "$jack_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
}

# "SOURCE DESTINATION" for every connection in the graph.
connections() {
    $jack_prefix jack_lsp -c 2>/dev/null | awk '/^[^ \t]/ { port = $0; next } { sub (/^[ \t]+/, ""); print port, $0 }'
}

# take CHECK ARGS...: one take by the live probe. Differing after an xrun the
# clients saw, it is tried again with a fresh app, twice at most. So is one
# whose recording holds silence where the render has sound: a cycle the graph
# dropped (PipeWire's JACK tells its clients of no xrun), not a wrong sample.
take() {
    local check="$1"; shift
    local status
    for attempt in 1 2 3; do
        status=0
        live take --name "$check" $take_options "$@" > "$work/take.log" 2>&1 || status=$?
        cat "$work/take.log"
        [[ "$status" == 1 ]] && grep -q '^FAIL: .*): 0 instead of ' "$work/take.log" && status=3
        case "$status" in
            0) return 0 ;;
            3) echo "($check: xrun or dropped cycle during the take, attempt $attempt; again with a fresh app)"
               stop_app TERM
               start_app_in_graph ;;
            *) fail "$(grep -m1 -e FAIL -e . "$work/take.log" | sed "s/^FAIL: //")" ;;
        esac
    done
    fail "$check: differed after xruns in three takes"
}
