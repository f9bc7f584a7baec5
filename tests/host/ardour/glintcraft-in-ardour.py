#!/usr/bin/env python3
"""Runs one built plug-in bundle (LV2 or VST3) in Ardour 7, headless, and checks what a
guitarist's session hears and keeps:

  fixed settings   an export equals glintcraft-render at Ardour's block size, bit for bit;
  String Age       automation in Play mode (steps up and down, then a ramp) moves the
                   linked controls: each steady stretch of the export equals a render at
                   that String Age, bit for bit;
  saved state      save, close and reload give back the plug-in's state byte for byte, and
                   switching A/B after the reload recalls the other sound exactly.

Usage: glintcraft-in-ardour.py --format lv2|vst3 --bundle PATH --render PATH [--keep DIR]

Only the standard library: WAV files are read and written here, the references come from
glintcraft-render, Ardour runs through its Lua session tool with session.lua.

Environment: GLINTCRAFT_ARDOUR_ONLY=check_name runs one check; GLINTCRAFT_ARDOUR_VERBOSE=1 shows
every Ardour run.
"""

import argparse
import array
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 48000
SESSION = "glintcraft"
# Ardour's audio time unit ("superclock"): 282,240,000 ticks a second.
SUPERCLOCK_PER_SAMPLE = 282240000 // RATE
# 7.3 sometimes crashes while tearing an export down; a run is tried this often.
ATTEMPTS = 4
# The float WAV preset that session.lua asks for; it names Ardour's own
# "BWAV 32float Export" format, so the export has the session's rate and no dither.
EXPORT_PRESET = """<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="9a2cbd7e-7a02-4f0e-b7f9-2d9c6d2c8d11" name="Glintcraft float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="/tmp"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
"""

# Plain range and VST3 display name of each parameter the checks move.
PARAMETERS = {
    "stringAge": ("String Age", 0.0, 1.0),
    "instrument": ("Instrument", 0.0, 1.0),
    "wetDryMix": ("Wet/Dry Mix", 0.0, 100.0),
    "abCompare": ("A/B Compare", 0.0, 1.0),
}


class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- WAV files

def read_wav(path):
    """Returns (channels, rate): one array of floats per channel of a 32-bit float WAV."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise CheckFailed(f"{path} is not a WAV file")
    fmt, pos = None, 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            if fmt is None or fmt[0] not in (3, 0xFFFE) or fmt[5] != 32:
                raise CheckFailed(f"{path} is not 32-bit float")
            if len(body) != size:
                raise CheckFailed(f"{path} is cut short: {len(body)} of {size} data bytes")
            samples = array.array("f")
            samples.frombytes(body)
            return [samples[c::fmt[1]] for c in range(fmt[1])], fmt[2]
        pos += 8 + size + (size & 1)
    raise CheckFailed(f"{path} has no audio data")


def write_wav(path, channels):
    count = len(channels)
    frames = array.array("f", bytes(4 * count * len(channels[0])))
    for c, samples in enumerate(channels):
        frames[c::count] = array.array("f", samples)
    body = frames.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, count, RATE, RATE * 4 * count, 4 * count, 32))
        f.write(b"data" + struct.pack("<I", len(body)) + body)


# ---------------------------------------------------------------- the test signal

def plucked_string(frequency, seconds, seed):
    """Karplus-Strong: a noise burst circulating in a damped delay line of one period."""
    period = int(RATE / frequency)
    line, state = [], seed
    for _ in range(period):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        line.append(state / 0x3FFFFFFF - 1.0)
    out = []
    fade = int(0.01 * RATE)
    length = int(seconds * RATE)
    for i in range(length):
        j = i % period
        value = line[j]
        line[j] = 0.996 * 0.5 * (value + line[(j + 1) % period])
        # A short fade makes the note end in exact silence.
        gain = min(1.0, (length - i) / fade)
        out.append(0.6 * value * gain)
    return out


def make_input(notes, total):
    """Stereo: two strings a fifth apart per note, one on each side, placed at their onsets."""
    left, right = [0.0] * total, [0.0] * total
    for onset, seconds, frequency in notes:
        for channel, ratio in ((left, 1.0), (right, 1.5)):
            tone = plucked_string(frequency * ratio, seconds, int(frequency * ratio))
            channel[onset:onset + len(tone)] = tone
    return [left, right]


# ---------------------------------------------------------------- comparisons

def compare(name, actual, expected, start=0, end=None):
    """Bit for bit over [start, end); the message names the first and the largest difference."""
    end = len(expected[0]) if end is None else end
    if len(actual) != len(expected) or len(actual[0]) != len(expected[0]):
        raise CheckFailed(f"{name}: export has {len(actual)} x {len(actual[0])} samples, "
                          f"the reference {len(expected)} x {len(expected[0])}")
    problems = []
    for c in range(len(expected)):
        a, e = actual[c][start:end], expected[c][start:end]
        if a.tobytes() == e.tobytes():
            continue
        first = next(i for i in range(len(e)) if a[i] != e[i] and not (a[i] != a[i] and e[i] != e[i]))
        largest = max(range(len(e)), key=lambda i: abs(a[i] - e[i]))
        problems.append(
            f"channel {c}: first difference at sample {start + first} ({(start + first) / RATE:.4f} s): "
            f"{a[first]:.9g} instead of {e[first]:.9g}; largest |diff| {abs(a[largest] - e[largest]):.3g} "
            f"at sample {start + largest} ({(start + largest) / RATE:.4f} s)")
    if problems:
        raise CheckFailed(f"{name} differs from the reference over samples {start}..{end}:\n  " + "\n  ".join(problems))


def differs(actual, expected, start, end):
    return any(actual[c][start:end].tobytes() != expected[c][start:end].tobytes() for c in range(len(expected)))


# ---------------------------------------------------------------- the plug-in's state

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def from_juce_base64(text):
    """JUCE's MemoryBlock text: the byte count, a dot, then six bits a character, lowest first."""
    size, _, digits = text.partition(".")
    value = 0
    for i, char in enumerate(digits):
        value |= JUCE_BASE64.index(char) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def state_blob(session_dir, plugin_format):
    """The plug-in's own state block (magic "VC2!", length, XML) as Ardour saved it."""
    root = ET.parse(os.path.join(session_dir, SESSION + ".ardour")).getroot()
    [processor] = [p for p in root.iter("Processor") if p.get("type") == plugin_format]
    if plugin_format == "lv2":
        # LV2: the plug-in's state file, in the folder that the session names.
        folder = processor.find("lv2").get("state-dir")
        with open(os.path.join(session_dir, "plugins", processor.get("id"), folder, "state.ttl")) as f:
            blob = from_juce_base64(re.search(r':StateString> "([^"]*)"', f.read()).group(1))
    else:
        # VST3: the component's state inside the preset chunk that the session holds.
        chunk = base64.b64decode(processor.find("vst3").find("chunk").text)
        blob = chunk[chunk.index(b"VC2!"):]
    size = struct.unpack("<I", blob[4:8])[0]
    return blob[:8 + size]


def state_attributes(blob):
    root = ET.fromstring(blob[8:].rstrip(b"\0"))
    values = {f"@{k}": v for k, v in root.attrib.items()}
    values.update({p.get("id"): p.get("value") for p in root.iter("PARAM")})
    return values


# ---------------------------------------------------------------- Ardour

class Ardour:
    def __init__(self, work, plugin_format, bundle):
        self.work = work
        self.format = plugin_format
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, ".config", "ardour7", "export"))
        with open(os.path.join(home, ".config", "ardour7", "export", "glintcraft.preset"), "w") as f:
            f.write(EXPORT_PRESET)
        # A private home: neither the user's Ardour settings nor other plug-ins take part.
        self.env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        LV2_PATH="", VST3_PATH="", LADSPA_PATH="", VST_PATH="", LXVST_PATH="")
        bundle = os.path.abspath(bundle)
        self.env[plugin_format.upper() + "_PATH"] = os.path.dirname(bundle)
        if plugin_format == "vst3":
            # Ardour loads a VST3 only from its scan cache, keyed by the bundle's absolute path.
            scan = subprocess.run(["/usr/lib/ardour7/ardour-vst3-scanner", "-f", bundle],
                                  env=dict(self.env, LD_LIBRARY_PATH="/usr/lib/ardour7"),
                                  capture_output=True, text=True, timeout=120)
            if scan.returncode != 0:
                raise CheckFailed(f"the VST3 scan failed:\n{scan.stdout}{scan.stderr}")
        self.block_size = None

    def create(self, session_dir):
        reports = self._lua("create", session_dir, [], [])
        self.block_size = int(next(r.split()[1] for r in reports if r.startswith("block ")))

    def run(self, session_dir, name, actions, export=False):
        """Loads a copy of the session named NAME, does the actions, then saves or exports.

        Returns the copy, or the export's channels."""
        copy = os.path.join(self.work, name)
        folder = copy + "-export"
        actions = actions + ([f"export={folder}"] if export else ["save"])
        self._lua("run", copy, actions, [folder] if export else [], source=session_dir)
        return read_wav(self._export_file(folder))[0] if export else copy

    def _lua(self, command, session_dir, actions, exports, source=None):
        """Runs session.lua; tries again when Ardour crashed before its work was done.

        Done means every save and export it was asked for was reported and every export is a
        complete file. 7.3 sometimes crashes while tearing an export down, after the file is
        complete: each run does its one export last, and a crash after it is accepted."""
        wanted = (command == "create") + actions.count("save")
        log = ""
        for attempt in range(1, ATTEMPTS + 1):
            shutil.rmtree(session_dir, ignore_errors=True)
            if source:
                shutil.copytree(source, session_dir)
            for folder in exports:
                shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(folder)
            started = time.monotonic()
            try:
                result = subprocess.run(["ardour7-lua", os.path.join(HERE, "session.lua"), command, session_dir,
                                         SESSION, self.format] + actions,
                                        env=self.env, capture_output=True, text=True, timeout=300,
                                        stdin=subprocess.DEVNULL)
                output, code = result.stdout + result.stderr, result.returncode
            except subprocess.TimeoutExpired as timeout:
                output, code = str(timeout.stdout or ""), "timeout"
            reports = re.findall(r"^glintcraft: (.*)$", output, re.M)
            errors = [r for r in reports if r.startswith("error")]
            if errors:
                raise CheckFailed(f"Ardour: {errors[0]}\n{output[-3000:]}")
            log += f"  attempt {attempt}: exit {code} after {time.monotonic() - started:.1f} s\n"
            if os.environ.get("GLINTCRAFT_ARDOUR_VERBOSE"):
                print(f"  {command} {session_dir}: exit {code} after {time.monotonic() - started:.1f} s")
            exported = [int(r.split()[1]) for r in reports if r.startswith("exported")]
            done = (reports.count("saved") >= wanted and len(exported) == len(exports)
                    and all(self._complete(folder, frames) for folder, frames in zip(exports, exported)))
            if done:
                if code != 0:
                    print(f"  Ardour exited with {code} after its work was done; accepted")
                return reports
            print(f"  Ardour stopped early (exit {code}); trying again")
            if os.environ.get("GLINTCRAFT_ARDOUR_VERBOSE"):
                print(output[-1500:])
        raise CheckFailed(f"Ardour did not finish '{command} {' '.join(actions)}' in {ATTEMPTS} attempts:\n"
                          f"{log}{output[-3000:]}")

    @staticmethod
    def _export_file(folder):
        files = [f for f in os.listdir(folder) if f.endswith(".wav")] if os.path.isdir(folder) else []
        return os.path.join(folder, files[0]) if len(files) == 1 else None

    def _complete(self, folder, frames):
        """An export is complete when its header and length agree with the range Ardour reported."""
        path = self._export_file(folder)
        try:
            return path is not None and len(read_wav(path)[0][0]) == frames
        except CheckFailed:
            return False

    def control(self, parameter_id, plain):
        """KEY=VALUE for session.lua: LV2 properties take plain values, VST3 normalised ones."""
        name, low, high = PARAMETERS[parameter_id]
        if self.format == "lv2":
            return f"{parameter_id}={plain!r}"
        return f"{name}={(plain - low) / (high - low)!r}"


def add_input_to_session(session_dir, channels):
    """7.3 cannot import headless: write the input into the saved session as Ardour would.

    One mono source per channel in the session's audio folder, with an empty origin (else
    Ardour reads the original file, channel 0 for both), a region over both on the track's
    playlist, and the session range."""
    path = os.path.join(session_dir, SESSION + ".ardour")
    tree = ET.parse(path)
    root = tree.getroot()
    next_id = int(root.get("id-counter"))

    def new_id():
        nonlocal next_id
        next_id += 1
        return str(next_id)

    # The audio folder is named after the session's folder.
    [interchange] = os.listdir(os.path.join(session_dir, "interchange"))
    sources = []
    for c, samples in enumerate(channels):
        name = f"input-{c}.wav"
        write_wav(os.path.join(session_dir, "interchange", interchange, "audiofiles", name), [samples])
        sources.append(new_id())
        ET.SubElement(root.find("Sources"), "Source", {"name": name, "type": "audio", "flags": "", "id": sources[-1],
                                                        "channel": "0", "origin": "", "natural-position": "a0"})
    end = f"a{len(channels[0]) * SUPERCLOCK_PER_SAMPLE}"
    for parent, whole in ((root.find("Regions"), "1"), (root.find("Playlists").find("Playlist"), "0")):
        region = {"name": "input", "start": "a0", "length": end + "@a0", "position": "a0", "whole-file": whole,
                  "type": "audio", "id": new_id(), "channels": str(len(channels)),
                  # no fades: the export must see the input unchanged
                  "fade-in-active": "0", "fade-out-active": "0", "scale-amplitude": "1"}
        for c, source in enumerate(sources):
            region[f"source-{c}"] = region[f"master-source-{c}"] = source
        ET.SubElement(parent, "Region", region)
    ET.SubElement(root.find("Locations"), "Location", {"id": new_id(), "name": "session", "start": "a0", "end": end,
                                                       "flags": "IsSessionRange", "locked": "0", "timestamp": "0"})
    root.set("id-counter", str(next_id + 1))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


# ---------------------------------------------------------------- references

class Renderer:
    def __init__(self, program, input_path, block_size, work):
        self.program, self.input, self.block_size, self.work = program, input_path, block_size, work
        self.cache = {}

    def render(self, settings):
        """glintcraft-render with --set ID=VALUE in the given order (the macro and A/B react as in the window)."""
        key = tuple(settings)
        if key not in self.cache:
            out = os.path.join(self.work, f"reference-{len(self.cache)}.wav")
            args = [self.program, "--quiet", "--block", str(self.block_size)]
            for parameter_id, value in settings:
                args += ["--set", f"{parameter_id}={value!r}"]
            subprocess.run(args + [self.input, out], check=True, capture_output=True)
            self.cache[key] = read_wav(out)[0]
        return self.cache[key]


# ---------------------------------------------------------------- the checks

NOTE_SECONDS = 0.6
# Each String Age holds for one segment: a note three blocks after its start, then silence
# long enough (over two seconds) for every stage to forget the note, so the next segment
# starts from the same state as a render that ran at its String Age throughout.
SEGMENT_BLOCKS = 144
# Three blocks: the slowest control ramp (50 ms) must be over when the note starts, so a
# change that reaches the sound even one block late shows in the note.
LEAD_BLOCKS = 3
NOTES_HZ = (82.4, 110.0, 146.8, 98.0, 123.5)
# Steps up and down, a ramp over the fourth note, and a last step after it.
STEPS = (0.8, 0.2, 0.65)
RAMP_END = 0.1
LAST_STEP = 0.4


def layout(block):
    segment = SEGMENT_BLOCKS * block
    onsets = [k * segment + LEAD_BLOCKS * block for k in range(len(NOTES_HZ))]
    return segment, onsets, len(NOTES_HZ) * segment


def check_fixed_settings(ardour, base, renderer):
    settings = [("stringAge", 0.8), ("instrument", 1.0)]
    exported = ardour.run(base, "fixed", [f"set={ardour.control(k, v)}" for k, v in settings], export=True)
    compare("export with String Age 0.8 and Bass", exported, renderer.render(settings))


def check_string_age_automation(ardour, base, renderer):
    segment, onsets, total = layout(ardour.block_size)
    ramp_start = len(STEPS) * segment
    ramp_end = onsets[len(STEPS)] + int(NOTE_SECONDS * RATE)
    last_step = ramp_start + segment
    points = []
    for k, age in enumerate(STEPS):
        start = k * segment
        if k > 0:
            points.append((start - 1, STEPS[k - 1]))
        points.append((start, age))
    # The step after the ramp must land exactly too: during a ramp a VST3 host sends the
    # linked controls' announced values back a block or more late, and a plug-in that took
    # those stale echoes for hand-set values would sound some hundredths off from here on.
    points += [(ramp_start, STEPS[-1]), (ramp_end, RAMP_END), (last_step - 1, RAMP_END), (last_step, LAST_STEP)]
    key = ardour.control("stringAge", 0.0).split("=")[0]
    automation = ",".join(f"{sample}:{value!r}" for sample, value in points)
    exported = ardour.run(base, "automation", [f"automate={key}={automation}"], export=True)

    stretches = [(k * segment, (k + 1) * segment, age) for k, age in enumerate(STEPS)]
    stretches.append((last_step, total, LAST_STEP))
    previous = None
    for start, end, age in stretches:
        reference = renderer.render([("stringAge", age)])
        if previous is not None and not differs(reference, renderer.render([("stringAge", previous)]), start, end):
            raise CheckFailed(f"String Age {previous} and {age} sound alike over {start}..{end}: the check proves nothing")
        compare(f"String Age {age} from {start / RATE:.3f} s", exported, reference, start, end)
        previous = age
    for age in (STEPS[-1], RAMP_END):
        if not differs(exported, renderer.render([("stringAge", age)]), ramp_start, ramp_end):
            raise CheckFailed(f"during the ramp ({ramp_start}..{ramp_end}) the export equals String Age {age}: "
                              "the ramp did not move the linked controls")


def check_state_and_ab_after_reload(ardour, base, renderer):
    sound_a = [("stringAge", 0.9), ("instrument", 1.0)]
    sound_b = [("stringAge", 0.25), ("wetDryMix", 60.0)]

    def sets(settings):
        return [f"set={ardour.control(k, v)}" for k, v in settings]

    saved = ardour.run(base, "state-saved", sets(sound_a) + sets([("abCompare", 1.0)]) + sets(sound_b)
                       + sets([("abCompare", 0.0)]))
    blob = state_blob(saved, ardour.format)
    resaved = ardour.run(saved, "state-reloaded", [])
    blob_after = state_blob(resaved, ardour.format)
    if blob_after != blob:
        before, after = state_attributes(blob), state_attributes(blob_after)
        changed = [f"{k}: {before.get(k)} -> {after.get(k)}" for k in sorted(set(before) | set(after))
                   if before.get(k) != after.get(k)]
        raise CheckFailed(f"the state saved after a reload differs from the one loaded ({len(blob)} -> "
                          f"{len(blob_after)} bytes):\n  " + "\n  ".join(changed or ["same values, other bytes"]))
    if state_attributes(blob).get("abCompare") not in ("0", "0.0"):
        raise CheckFailed(f"the saved state has A/B on B: {state_attributes(blob)}")

    reference_a, reference_b = renderer.render(sound_a), renderer.render(sound_b)
    if not differs(reference_a, reference_b, 0, len(reference_a[0])):
        raise CheckFailed("sound A and sound B render alike: the check proves nothing")
    compare("sound A after the reload", ardour.run(saved, "state-a", [], export=True), reference_a)
    switched = ardour.run(saved, "state-b", sets([("abCompare", 1.0)]), export=True)
    compare("sound B after the reload and an A/B switch", switched, reference_b)


CHECKS = (check_fixed_settings, check_string_age_automation, check_state_and_ab_after_reload)
if os.environ.get("GLINTCRAFT_ARDOUR_ONLY"):
    CHECKS = tuple(c for c in CHECKS if c.__name__ == os.environ["GLINTCRAFT_ARDOUR_ONLY"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--format", choices=("lv2", "vst3"), required=True)
    parser.add_argument("--bundle", required=True, help="Glintcraft.lv2 or Glintcraft.vst3")
    parser.add_argument("--render", required=True, help="the built glintcraft-render")
    parser.add_argument("--keep", help="work in this folder and keep it (sessions, exports, references)")
    options = parser.parse_args()

    if options.keep:
        shutil.rmtree(options.keep, ignore_errors=True)
        os.makedirs(options.keep)
    work = os.path.abspath(options.keep or tempfile.mkdtemp(prefix="glintcraft-ardour-"))
    started = time.monotonic()
    failed = 0
    try:
        ardour = Ardour(work, options.format, options.bundle)
        base = os.path.join(work, "base")
        ardour.create(base)
        segment, onsets, total = layout(ardour.block_size)
        signal = make_input([(onset, NOTE_SECONDS, hz) for onset, hz in zip(onsets, NOTES_HZ)], total)
        input_path = os.path.join(work, "input.wav")
        write_wav(input_path, signal)
        add_input_to_session(base, signal)
        renderer = Renderer(options.render, input_path, ardour.block_size, work)
        print(f"{options.format}: Ardour's block {ardour.block_size} samples, input {total / RATE:.2f} s stereo")

        for check in CHECKS:
            begun = time.monotonic()
            try:
                check(ardour, base, renderer)
                print(f"PASS {check.__name__} ({time.monotonic() - begun:.1f} s)")
            except CheckFailed as problem:
                failed += 1
                print(f"FAIL {check.__name__}: {problem}")
    except CheckFailed as problem:
        print(f"FAIL set-up: {problem}")
        return 1
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{options.format} in Ardour: {len(CHECKS) - failed} passed, {failed} failed "
          f"({time.monotonic() - started:.1f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
