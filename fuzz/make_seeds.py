#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes small Creative Voice Files covering every block type, as a seed
corpus for voc_fuzz:  python3 fuzz/make_seeds.py DIR"""
import math
import os
import struct
import sys


def header(version=0x010A):
    return b"Creative Voice File\x1a" + struct.pack("<HHH", 26, version, (~version + 0x1234) & 0xFFFF)


def block(t, payload):
    return bytes([t]) + struct.pack("<I", len(payload))[:3] + payload


def tone(n, scale=100):
    return bytes(128 + int(scale * math.sin(i / 3.0)) for i in range(n))


def main(out):
    os.makedirs(out, exist_ok=True)
    tc = 256 - 1000000 // 8000
    seeds = {
        "pcm8": header() + block(1, bytes([tc, 0]) + tone(200)) + b"\0",
        "cont_silence_marker_text": header()
        + block(1, bytes([tc, 0]) + tone(50))
        + block(2, tone(50))
        + block(3, struct.pack("<HB", 99, tc))
        + block(4, struct.pack("<H", 7))
        + block(5, b"hello\0")
        + b"\0",
        "repeat3": header() + block(6, struct.pack("<H", 2)) + block(1, bytes([tc, 0]) + tone(40)) + block(7, b"") + b"\0",
        "endless": header() + block(6, struct.pack("<H", 0xFFFF)) + block(1, bytes([tc, 0]) + tone(40)) + block(7, b"") + b"\0",
        "extended_stereo": header()
        + block(8, struct.pack("<HBB", 65536 - 256000000 // (2 * 11025), 0, 1))
        + block(1, bytes([0, 0]) + tone(100))
        + b"\0",
        "adpcm4": header() + block(1, bytes([tc, 1]) + bytes([128]) + bytes(range(0, 256, 3))) + b"\0",
        "adpcm3": header() + block(1, bytes([tc, 2]) + bytes([128]) + bytes(range(0, 256, 5))) + b"\0",
        "adpcm2": header() + block(1, bytes([tc, 3]) + bytes([128]) + bytes(range(0, 256, 7))) + b"\0",
    }
    for codec, bits, ch, data in [
        (0, 8, 1, tone(100)),
        (4, 16, 1, b"".join(struct.pack("<h", int(8000 * math.sin(i / 4))) for i in range(100))),
        (4, 16, 2, b"".join(struct.pack("<hh", i * 50, -i * 50) for i in range(100))),
        (6, 8, 1, bytes(range(256))),
        (7, 8, 2, bytes(range(256))),
        (1, 4, 1, bytes([128]) + bytes(range(64))),
    ]:
        seeds[f"type9_c{codec}_b{bits}_ch{ch}"] = (
            header(0x0114) + block(9, struct.pack("<IBBH", 22050, bits, ch, codec) + bytes(4) + data) + b"\0"
        )
    for name, data in seeds.items():
        with open(os.path.join(out, name + ".voc"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
