"""The standalone app under a session manager, driven by a stand-in session
server of our own (OSC over UDP through Debian's liblo binding) on the JACK
server and the virtual screen that standalone-session.sh started.

Usage: standalone-session.py APP SETTINGS_PROBE WORK
Everything the app writes goes under WORK; HOME is WORK/home.
"""

import os
import signal
import subprocess
import sys
import time

import liblo
import xml.etree.ElementTree as tree

app_binary, probe, work = sys.argv[1:4]
home = os.environ["HOME"]
own_settings = os.path.join(home, ".config", "Glintcraft.settings")

BASS = (447, 124)    # the BASS button's centre in the editor's design
GUITAR = (372, 124)


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


class SessionServer:
    """Hears every message; answers only when told to."""

    def __init__(self):
        self.osc = liblo.Server()
        self.osc.add_method(None, None, self.heard)
        self.messages = []

    def heard(self, path, args, types, source):
        self.messages.append((path, args, source))

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.osc.recv(20)

    def wait_for(self, wanted, seconds, since=0):
        """The first message from SINCE on for which WANTED holds, waiting up to SECONDS."""
        end = time.monotonic() + seconds
        while True:
            for message in self.messages[since:]:
                if wanted(message):
                    return message
            if time.monotonic() > end:
                return None
            self.osc.recv(50)

    def count(self, path, since=0):
        return sum(1 for message in self.messages[since:] if message[0] == path)


class App:
    def __init__(self, name, server_url):
        self.name = name
        self.log_path = os.path.join(work, name + ".log")
        self.log = open(self.log_path, "a")
        env = dict(os.environ, NSM_URL=server_url)
        self.process = subprocess.Popen([app_binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.address = None

    def output(self):
        with open(self.log_path) as f:
            return f.read()

    def stop(self, sig=signal.SIGTERM, seconds=10):
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            fail(f"{self.name} did not quit within {seconds} s of signal {sig}")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


apps = []
server = SessionServer()


def start_app(name, url=None):
    app = App(name, url or server.osc.url)
    apps.append(app)
    return app


def announced(app, seconds=10):
    message = server.wait_for(lambda m: m[0] == "/nsm/server/announce" and m[1][5] == app.process.pid, seconds)
    if message is None:
        fail(f"{app.name} sent no announce\n{app.output()}")
    app.address = message[2]
    return message


# The two kinds of server: one that shows and hides its clients' windows, and
# one that cannot, under which a window must stay within reach.
SHOWS_WINDOWS = ":server-control:optional-gui:"
CANNOT_SHOW_WINDOWS = ":server-control:"


def answer_announce(app, capabilities=SHOWS_WINDOWS):
    server.osc.send(app.address, "/reply", "/nsm/server/announce", "welcome", "Stand-in Session", capabilities)


def request(app, path, *args, seconds=10):
    """Sends PATH to APP; its /reply or /error."""
    since = len(server.messages)
    server.osc.send(app.address, path, *args)
    answer = server.wait_for(lambda m: m[0] in ("/reply", "/error") and m[1][0] == path, seconds, since)
    if answer is None:
        fail(f"{app.name} did not answer {path}\n{app.output()}")
    return answer


def open_session(app, path, client_id, capabilities=SHOWS_WINDOWS):
    answer_announce(app, capabilities)
    answer = request(app, "/nsm/client/open", path, "Glintcraft", client_id)
    if answer[0] != "/reply":
        fail(f"{app.name}: open {path} answered {answer}\n{app.output()}")


def jack_ports():
    return subprocess.run(["jack_lsp"], capture_output=True, text=True).stdout.split("\n")


def jack_connections():
    out = subprocess.run(["jack_lsp", "-c"], capture_output=True, text=True).stdout
    pairs, port = set(), None
    for line in out.split("\n"):
        if not line.strip():
            continue
        if line[0].isspace():
            pairs.add((port, line.strip()))
        else:
            port = line
    return pairs


jack_restarted = None


def restart_jack(rate):
    """Stops the JACK server and starts it again under its name at RATE."""
    global jack_restarted
    pid = jack_restarted.pid if jack_restarted else int(os.environ["GLINTCRAFT_JACK_PID"])
    # Killed, as a crash or a power loss of the server would end it.
    os.kill(pid, signal.SIGKILL)
    # Gone once it has exited (the shell that started it reaps it only at the end).
    end = time.monotonic() + 10
    while os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split(") ")[1][0] != "Z":
        if time.monotonic() > end:
            fail("the JACK server did not stop")
        time.sleep(0.1)
    log = open(os.path.join(work, "jackd-again.log"), "a")
    end = time.monotonic() + 10
    jack_restarted = None
    while subprocess.run(["jack_lsp"], capture_output=True).returncode != 0:
        if time.monotonic() > end:
            with open(os.path.join(work, "jackd-again.log")) as f:
                fail(f"the JACK server did not start again\n{f.read()}")
        # A new server may find the killed one's place still held for a moment: it then stops, and is started again.
        if jack_restarted is None or jack_restarted.poll() is not None:
            jack_restarted = subprocess.Popen(["jackd", "-n", os.environ["JACK_DEFAULT_SERVER"], "--no-realtime", "-d",
                                               "dummy", "-r", str(rate), "-p", os.environ["GLINTCRAFT_JACK_PERIOD"]],
                                              stdout=log, stderr=subprocess.STDOUT)
        time.sleep(0.2)


def wait_for_ports(client_id, seconds=10):
    wanted = {f"{client_id}:in_1", f"{client_id}:out_1", f"{client_id}:out_2"}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if wanted <= set(jack_ports()):
            return
        time.sleep(0.1)
    fail(f"no JACK client {client_id} with its ports; the graph has {jack_ports()}")


def visible_window(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Glintcraft$"],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def wait_for_visibility(app, shown, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if (visible_window(app.process.pid) is not None) == shown:
            return
        time.sleep(0.1)
    fail(f"{app.name}'s window is {'hidden' if shown else 'shown'} after {seconds} s")


def window_size(window):
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    size = {}
    for line in out.split("\n"):
        line = line.strip()
        if line.startswith("Width:"):
            size["w"] = int(line.split()[1])
        if line.startswith("Height:"):
            size["h"] = int(line.split()[1])
    return size["w"], size["h"]


def editor_frame(window):
    """What the window adds left of and above the editor's 820 x 626 design, once its size holds."""
    previous = None
    for _ in range(50):
        size = window_size(window)
        if size == previous and size[0] >= 820:
            break
        previous = size
        time.sleep(0.2)
    width, height = size
    left = (width - 820) // 2
    return left, height - 626 - left


def click_close_button(window):
    """The close button: the rightmost of the window's own title bar buttons."""
    left, _ = editor_frame(window)
    width, _ = window_size(window)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(width - left - 12), str(left + 10), "click", "1"],
                   check=True)


def click_editor_at(app, point):
    window = visible_window(app.process.pid)
    if window is None:
        fail(f"{app.name} has no window to click")
    left, top = editor_frame(window)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(left + point[0]), str(top + point[1]),
                    "click", "1"], check=True)


def saved_value(settings_file, parameter):
    result = subprocess.run([probe, settings_file, parameter], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def settings_values(settings_file):
    """The sound and the device setup a settings file holds, as text."""
    with open(settings_file) as f:
        text = f.read()
    root = tree.fromstring(text)
    values = {v.get("name"): (v.get("val") if v.get("val") is not None else tree.tostring(v[0]).decode() if len(v) else "")
              for v in root.findall("VALUE")}
    return values.get("filterState"), values.get("audioSetup")


def client_connections(client_id):
    return {pair for pair in jack_connections() if pair[0].startswith(client_id + ":")}


def main():
    session_a = os.path.join(work, "session", "Glintcraft.nAAAA")
    session_b = os.path.join(work, "session", "Glintcraft.nBBBB")
    file_a = os.path.join(session_a, "Glintcraft.settings")
    file_b = os.path.join(session_b, "Glintcraft.settings")

    # The announce, from the socket the app listens on, and nothing in JACK before the open.
    before = set(jack_ports())
    a = start_app("app-a")
    path, args, _ = announced(a)
    expected = ["Glintcraft", ":dirty:optional-gui:", os.path.basename(app_binary), 1, 2, a.process.pid]
    if args != expected:
        fail(f"the announce carried {args}, not {expected}")
    server.pump(1.0)
    if set(jack_ports()) != before:
        fail(f"the app joined JACK before the open: {set(jack_ports()) - before}")

    # The open: the JACK client takes the client id, the window starts hidden.
    since = len(server.messages)
    open_session(a, session_a, "Glintcraft.nAAAA")
    wait_for_ports("Glintcraft.nAAAA")
    if server.wait_for(lambda m: m[0] == "/nsm/client/gui_is_hidden", 5, since) is None:
        fail("the app did not say its window is hidden")
    if visible_window(a.process.pid) is not None:
        fail("the window showed before the manager asked for it")

    # Show and hide, as xdotool sees the window.
    since = len(server.messages)
    server.osc.send(a.address, "/nsm/client/show_optional_gui")
    wait_for_visibility(a, True)
    if server.wait_for(lambda m: m[0] == "/nsm/client/gui_is_shown", 5, since) is None:
        fail("showing the window was not reported")

    # A change makes the state dirty, once for a run of changes.
    since = len(server.messages)
    click_editor_at(a, BASS)
    if server.wait_for(lambda m: m[0] == "/nsm/client/is_dirty", 5, since) is None:
        fail(f"clicking BASS sent no is_dirty\n{a.output()}")
    click_editor_at(a, GUITAR)
    click_editor_at(a, BASS)
    server.pump(1.0)
    if server.count("/nsm/client/is_dirty", since) != 1:
        fail(f"three changes sent is_dirty {server.count('/nsm/client/is_dirty', since)} times, not once")
    if os.path.exists(file_a):
        fail("the app wrote its state before the manager asked for a save")

    # The save writes the files and makes the state clean.
    since = len(server.messages)
    answer = request(a, "/nsm/client/save")
    if answer[0] != "/reply":
        fail(f"save answered {answer}")
    if server.wait_for(lambda m: m[0] == "/nsm/client/is_clean", 5, since) is None:
        fail("the save sent no is_clean")
    if saved_value(file_a, "instrument") != "1":
        fail(f"the saved state holds instrument {saved_value(file_a, 'instrument')}, not BASS")
    saved_a = settings_values(file_a)
    connections_a = client_connections("Glintcraft.nAAAA")
    if not connections_a:
        fail("the app's JACK client has no connections")

    # Closing the window hides it: the app keeps running.
    since = len(server.messages)
    click_close_button(visible_window(a.process.pid))
    wait_for_visibility(a, False)
    if server.wait_for(lambda m: m[0] == "/nsm/client/gui_is_hidden", 5, since) is None:
        fail("closing the window was not reported as hiding it")
    if a.process.poll() is not None:
        fail("closing the window quit the app")

    # Hide on request, after showing again.
    server.osc.send(a.address, "/nsm/client/show_optional_gui")
    wait_for_visibility(a, True)
    since = len(server.messages)
    server.osc.send(a.address, "/nsm/client/hide_optional_gui")
    wait_for_visibility(a, False)
    if server.wait_for(lambda m: m[0] == "/nsm/client/gui_is_hidden", 5, since) is None:
        fail("hiding the window was not reported")

    # A second copy beside it, with its own path, client id and sound.
    b = start_app("app-b")
    announced(b)
    open_session(b, session_b, "Glintcraft.nBBBB")
    wait_for_ports("Glintcraft.nBBBB")
    if request(b, "/nsm/client/save")[0] != "/reply":
        fail("the second copy did not save")
    if saved_value(file_b, "instrument") != "0" or saved_value(file_a, "instrument") != "1":
        fail(f"the copies hold instruments {saved_value(file_a, 'instrument')} and {saved_value(file_b, 'instrument')}, "
             "not BASS and GUITAR")

    # Bad input: a request from any other address is ignored; one with the
    # wrong arguments is refused with a reason.
    stranger = liblo.Server()
    since = len(server.messages)
    stranger.send(a.address, "/nsm/client/hide_optional_gui")
    stranger.send(a.address, "/nsm/client/open", os.path.join(work, "elsewhere"), "Glintcraft", "Glintcraft.nXXXX")
    server.pump(1.0)
    stranger.recv(100)
    if server.messages[since:]:
        fail(f"a stranger's requests were answered: {server.messages[since:]}")
    if "not the session server" not in a.output():
        fail(f"no log line for the stranger's request\n{a.output()}")
    if os.path.exists(os.path.join(work, "elsewhere")):
        fail("a stranger's open created a folder")
    answer = request(a, "/nsm/client/open", 42, "Glintcraft", "Glintcraft.nAAAA")
    if answer[0] != "/error" or not answer[1][2]:
        fail(f"an open with a number for its path answered {answer}")

    # An unsaved change, then SIGTERM: exit 0 at once, nothing written.
    server.osc.send(a.address, "/nsm/client/show_optional_gui")
    wait_for_visibility(a, True)
    click_editor_at(a, GUITAR)
    server.pump(1.5)
    with open(file_a, "rb") as f:
        bytes_a = f.read()
    started = time.monotonic()
    status = a.stop(signal.SIGTERM)
    if status != 0:
        fail(f"SIGTERM ended the app with status {status}\n{a.output()}")
    if time.monotonic() - started > 3:
        fail(f"the app took {time.monotonic() - started:.1f} s to quit on SIGTERM")
    with open(file_a, "rb") as f:
        if f.read() != bytes_a:
            fail("quitting wrote the session's state")
    if sorted(os.listdir(session_a)) != ["Glintcraft.settings"]:
        fail(f"the session folder holds {os.listdir(session_a)}")

    # A new start opening the same path: the sound and the device setup as
    # saved, the same connections, and nothing dirty.
    a2 = start_app("app-a-again")
    announced(a2)
    since = len(server.messages)
    open_session(a2, session_a, "Glintcraft.nAAAA")
    wait_for_ports("Glintcraft.nAAAA")
    server.pump(2.0)
    if server.count("/nsm/client/is_dirty", since):
        fail("the state opened dirty")
    if request(a2, "/nsm/client/save")[0] != "/reply":
        fail("the restarted app did not save")
    if settings_values(file_a) != saved_a:
        fail("the state after a restart differs from the one saved")
    if client_connections("Glintcraft.nAAAA") != connections_a:
        fail(f"the connections after a restart are {client_connections('Glintcraft.nAAAA')}, not {connections_a}")


    # A second open, an open with a client id JACK cannot take, and an open
    # of a path it cannot write are refused.
    answer = request(a2, "/nsm/client/open", session_b, "Glintcraft", "Glintcraft.nBBBB")
    if answer[0] != "/error":
        fail(f"a second open answered {answer}")
    blocked = os.path.join(work, "a-file")
    open(blocked, "w").close()
    c = start_app("app-c")
    announced(c)
    answer_announce(c)
    answer = request(c, "/nsm/client/open", os.path.join(work, "session", "Glintcraft.nCCCC"), "Glintcraft", "a:b")
    if answer[0] != "/error" or "JACK" not in answer[1][2]:
        fail(f"an open with a client id JACK cannot take answered {answer}")
    answer = request(c, "/nsm/client/open", os.path.join(blocked, "Glintcraft.nCCCC"), "Glintcraft", "Glintcraft.nCCCC")
    if answer[0] != "/error" or answer[1][1] != -10 or "cannot write" not in answer[1][2]:
        fail(f"an open of a path it cannot write answered {answer}")
    if c.process.poll() is not None:
        fail("a failed open ended the app")
    if c.stop(signal.SIGTERM) != 0:
        fail("SIGTERM after a failed open did not exit 0")

    for app in (a2, b):
        if app.stop(signal.SIGTERM) != 0:
            fail(f"{app.name} did not exit 0 on SIGTERM: {app.process.returncode}\n{app.output()}")

    # The window under each kind of server: the manager's to show when the
    # server can, else within reach as without a session.
    windows = [("shows windows", SHOWS_WINDOWS, False, "hides"), ("cannot show windows", CANNOT_SHOW_WINDOWS, True, "quits")]
    for kind, capabilities, shown_at_open, close in windows:
        w = start_app("app-window-" + close)
        announced(w)
        session_w = os.path.join(work, "session", "Glintcraft.nW" + close.upper())
        since = len(server.messages)
        open_session(w, session_w, "Glintcraft.nW" + close.upper(), capabilities)
        report = "/nsm/client/gui_is_shown" if shown_at_open else "/nsm/client/gui_is_hidden"
        if server.wait_for(lambda m: m[0] == report, 5, since) is None:
            fail(f"under a server that {kind} the app did not send {report}: {server.messages[since:]}")
        wait_for_visibility(w, shown_at_open)
        if not shown_at_open:
            server.osc.send(w.address, "/nsm/client/show_optional_gui")
            wait_for_visibility(w, True)
        click_close_button(visible_window(w.process.pid))
        if close == "hides":
            wait_for_visibility(w, False)
            if w.process.poll() is not None:
                fail(f"under a server that {kind} closing the window quit the app")
            if w.stop(signal.SIGTERM) != 0:
                fail(f"under a server that {kind} SIGTERM did not exit 0")
        else:
            try:
                status = w.process.wait(10)
            except subprocess.TimeoutExpired:
                fail(f"under a server that {kind} closing the window did not quit the app")
            if status != 0:
                fail(f"under a server that {kind} closing the window quit with status {status}\n{w.output()}")
        if os.path.exists(os.path.join(session_w, "Glintcraft.settings")):
            fail(f"under a server that {kind} quitting wrote the session's state")

    # The client id the manager gives is the JACK client's name exactly: while
    # another client has it, the open fails and says so.
    taken = "Glintcraft.nTAKEN"
    metro = subprocess.Popen(["jack_metro", "-n", taken, "-b", "60"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.monotonic() + 10
        while not any(port.startswith(taken + ":") for port in jack_ports()):
            if time.monotonic() > end:
                fail(f"jack_metro did not join the graph as {taken}")
            time.sleep(0.1)
        t = start_app("app-name-taken")
        announced(t)
        answer_announce(t)
        answer = request(t, "/nsm/client/open", os.path.join(work, "session", taken), "Glintcraft", taken)
        if answer[0] != "/error" or taken not in answer[1][2]:
            fail(f"an open with a JACK name another client has answered {answer}\n{t.output()}\n{jack_ports()}")
        renamed = [port for port in jack_ports() if port.startswith(taken + "-")]
        if renamed:
            fail(f"JACK gave the app another name: {renamed}")
    finally:
        metro.terminate()
        metro.wait()
    # Once the name is free, the app joins under it.
    wait_for_ports(taken)
    if t.stop(signal.SIGTERM) != 0:
        fail("SIGTERM after a clashing open did not exit 0")

    # The JACK server back at another rate: the app rejoins it, and since a
    # save would write the setup as saved, the state stays clean. (Killed
    # after: how a quit goes after a server restart is the live JACK test's.)
    e = start_app("app-e")
    announced(e)
    open_session(e, session_a, "Glintcraft.nAAAA")
    wait_for_ports("Glintcraft.nAAAA")
    server.pump(1.0)
    since = len(server.messages)
    restart_jack(44100)
    wait_for_ports("Glintcraft.nAAAA", 15)
    server.pump(2.0)
    if server.count("/nsm/client/is_dirty", since):
        fail("the JACK server back at another rate made the state dirty")
    e.kill()

    # Under a session the app's own settings file is never read or written.
    if os.path.exists(own_settings):
        fail(f"the app wrote {own_settings} under a session")

    # A server that never answers: the announce comes again each second, and
    # the app starts as without one after 5 s.
    silent_heard = []
    silent = liblo.Server()
    silent.add_method(None, None, lambda path, args, types, source: silent_heard.append((path, source)))
    d = start_app("app-d", silent.url)
    started = time.monotonic()
    while visible_window(d.process.pid) is None and time.monotonic() - started < 15:
        silent.recv(100)
    waited = time.monotonic() - started
    announces = [source for path, source in silent_heard if path == "/nsm/server/announce"]
    if len(announces) != 5:
        fail(f"the app sent {len(announces)} announces in {waited:.1f} s, not one at the start and one each second after")
    if visible_window(d.process.pid) is None:
        fail(f"without an answer the app never started\n{d.output()}")
    if waited < 4.5:
        fail(f"the app gave up on the server after {waited:.1f} s, before 5 s")
    if "did not answer" not in d.output():
        fail(f"no log line for the silent server\n{d.output()}")

    # Its answer, late, and an open after it change nothing but a log line and an error.
    silent_heard.clear()
    silent.send(announces[0], "/reply", "/nsm/server/announce", "welcome", "Stand-in Session", SHOWS_WINDOWS)
    silent.send(announces[0], "/nsm/client/open", os.path.join(work, "session", "Glintcraft.nDDDD"), "Glintcraft",
                "Glintcraft.nDDDD")
    end = time.monotonic() + 5
    while not silent_heard and time.monotonic() < end:
        silent.recv(100)
    if [path for path, _ in silent_heard] != ["/error"]:
        fail(f"a late open was answered with {silent_heard}")
    if "answered after" not in d.output():
        fail(f"no log line for the late answer\n{d.output()}")
    if any(port.startswith("Glintcraft.nDDDD") for port in jack_ports()) or visible_window(d.process.pid) is None:
        fail("a late open changed the app")
    if d.stop(signal.SIGTERM) != 0:
        fail("the app started without its session did not exit 0 on SIGTERM")
    if not os.path.exists(own_settings):
        fail("the app started without its session did not keep its own settings")


try:
    main()
    print("PASS")
except Failure as failure:
    print(f"FAIL: {failure}")
    sys.exit(1)
finally:
    for app in apps:
        app.kill()
    if jack_restarted:
        jack_restarted.terminate()
        jack_restarted.wait()
