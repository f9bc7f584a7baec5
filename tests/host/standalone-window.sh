#!/usr/bin/env bash
# Starts the standalone app on a virtual X screen with no sound card and checks
# that its "Glintcraft" window appears and that the process stays up for a few
# seconds before it is asked to quit.
set -euo pipefail

app="$1"
seconds=4

work="$(mktemp -d)"
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A private home, so the user's settings file is neither read nor written.
export HOME="$work/home"
mkdir -p "$HOME"

# xvfb-run keeps its X server for as long as the command it runs; the command
# starts the app, waits for its window and reports what it saw.
cat > "$work/inside-x.sh" <<'INNER'
#!/usr/bin/env bash
set -u
app="$1"; seconds="$2"; log="$3"

"$app" > "$log" 2>&1 &
pid=$!

window=""
for _ in $(seq 100); do
    window="$(xwininfo -root -tree 2>/dev/null | grep '"Glintcraft"' || true)"
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if [[ -z "$window" ]]; then
    echo "no window called Glintcraft appeared"
    kill "$pid" 2>/dev/null; wait "$pid"
    exit 1
fi
echo "window: $window"

sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; echo "the app exited early with status $?"
    exit 1
fi

# SIGTERM asks JUCE's app to quit the ordinary way; it has a few seconds to do so.
kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the app did not quit when asked"
    kill -KILL "$pid"
    exit 1
fi
echo "the app stayed up for ${seconds} s and quit when asked"
INNER
chmod +x "$work/inside-x.sh"

if ! xvfb-run -a -s "-screen 0 1280x1024x24" "$work/inside-x.sh" "$app" "$seconds" "$work/app.log"; then
    echo "--- app output ---"; cat "$work/app.log"
    exit 1
fi
