#!/usr/bin/python3
"""Prints the largest sample difference between two 32-bit float WAV files of
the same length and layout (what glintcraft-render writes); exits 1 when it is
above TOLERANCE or the files do not match in shape."""
import array
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    position, channels, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8 : position + 8 + size]
        if chunk == b"fmt ":
            channels, rate = struct.unpack_from("<HI", body, 2)
            bits = struct.unpack_from("<H", body, 14)[0]
            if bits != 32:
                sys.exit(f"{path}: {bits}-bit samples, not 32-bit float")
        elif chunk == b"data":
            samples = array.array("f", body)
        position += 8 + size + (size & 1)
    if channels is None or samples is None:
        sys.exit(f"{path}: no format or no samples")
    return channels, rate, samples


def main():
    first, second, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
    a, b = read_float_wav(first), read_float_wav(second)
    if a[:2] != b[:2] or len(a[2]) != len(b[2]):
        print(f"FAIL: {first} and {second} differ in layout or length")
        return 1
    largest = max((abs(x - y) for x, y in zip(a[2], b[2])), default=0.0)
    if largest != largest:
        largest = float("inf")
    identical = sum(1 for x, y in zip(a[2], b[2]) if x == y)
    print(f"largest difference {largest:.3g} ({identical} of {len(a[2])} samples identical)")
    return 0 if largest <= tolerance else 1


sys.exit(main())
