#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
# Helpers of window_x11_test.sh, on the X server in DISPLAY:
#   window_x11_props.py icon WID PNG   the window's _NET_WM_ICON is PNG's pixels
#   window_x11_props.py close WID      asks the window to close, as a window
#                                      manager's close button or Alt+F4 does
#   window_x11_props.py fills XWD PNG  the screen (xwd -root) shows PNG's picture
#                                      at the largest whole scale, centred on black
#   window_x11_props.py unfullscreen WID  asks the window manager to take the
#                                      window out of full screen, as a pager does
import ctypes
import struct
import subprocess
import sys
import zlib


def png_rgb(path):
    """Width, height and 0xRRGGBB rows of an 8-bit palette or RGB PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 3), "only 8-bit palette or RGB"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, n, 3)]
        elif kind == b"IDAT":
            idat += body
    bpp = 1 if color == 3 else 3
    raw, stride, prev, rows = zlib.decompress(idat), w * bpp, bytearray(w * bpp), []
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        px = [palette[v] for v in line] if color == 3 else \
            [tuple(line[i:i + 3]) for i in range(0, stride, 3)]
        rows.append([(r << 16) | (g << 8) | b for r, g, b in px])
    return w, h, rows


def icon(wid, png):
    out = subprocess.run(["xprop", "-id", wid, "-notype", "-f", "_NET_WM_ICON", "32c",
                          "_NET_WM_ICON"], capture_output=True, text=True, check=True).stdout
    if "=" not in out:
        sys.exit(f"the window has no _NET_WM_ICON: {out.strip()}")
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    w, h, rows = png_rgb(png)
    if values[:2] != [w, h]:
        sys.exit(f"the window's icon is {values[0]}x{values[1]}, {png} is {w}x{h}")
    argb = values[2:2 + w * h]
    want = [0xFF000000 | p for row in rows for p in row]
    if argb != want:
        bad = next(i for i, (a, b) in enumerate(zip(argb, want)) if a != b) if len(argb) == len(want) else -1
        sys.exit(f"the window's icon differs from {png} (first at pixel {bad})")
    print(f"icon {w}x{h}, the pixels of {png}")


def xwd_rgb(path):
    """Width, height and 0xRRGGBB rows of a TrueColor xwd dump of 24 or 32 bits a pixel."""
    data = open(path, "rb").read()
    f = struct.unpack(">25I", data[:100])
    header_size, w, h = f[0], f[4], f[5]
    byte_order, bpp, stride, ncolors = f[7], f[11], f[12], f[19]
    masks = f[14:17]
    assert bpp in (24, 32), f"only 24 or 32 bits a pixel ({bpp})"
    n = bpp // 8
    pixels = data[header_size + 12 * ncolors:]
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    rows = []
    for y in range(h):
        line = pixels[y * stride:y * stride + w * n]
        row = []
        for i in range(0, w * n, n):
            p = int.from_bytes(line[i:i + n], order)
            row.append((((p & masks[0]) >> shifts[0]) << 16) |
                       (((p & masks[1]) >> shifts[1]) << 8) | ((p & masks[2]) >> shifts[2]))
        rows.append(row)
    return w, h, rows


def fills(xwd, png):
    sw, sh, screen = xwd_rgb(xwd)
    w, h, shot = png_rgb(png)
    s = min(sw // w, sh // h)
    ox, oy = (sw - w * s) // 2, (sh - h * s) // 2
    bad = [(x, y) for y in range(h) for x in range(w)
           if screen[oy + y * s + s // 2][ox + x * s + s // 2] != shot[y][x]]
    lit = [(x, y) for y in range(0, sh, 4) for x in range(0, sw, 4)
           if not (ox <= x < ox + w * s and oy <= y < oy + h * s) and screen[y][x] != 0]
    if bad or lit:
        where = f"first at {bad[0]}" if bad else f"lit outside at {lit[0]}"
        sys.exit(f"the {sw}x{sh} screen does not show {png} at x{s} from ({ox}, {oy}): "
                 f"{len(bad)} pixels differ, {len(lit)} lit outside; {where}")
    print(f"the {sw}x{sh} screen shows {png} at x{s} from ({ox}, {oy})")


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("cannot open the display")
    return x, d


def close(wid):
    x, d = xlib()
    e = Event()
    e.client.type = 33  # ClientMessage
    e.client.window = int(wid, 0)
    e.client.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    e.client.format = 32
    e.client.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    e.client.data[1] = 0  # CurrentTime
    if not x.XSendEvent(d, e.client.window, 0, 0, ctypes.byref(e)):
        sys.exit("XSendEvent failed")
    x.XFlush(d)
    x.XCloseDisplay(d)


def unfullscreen(wid):
    x, d = xlib()
    e = Event()
    e.client.type = 33  # ClientMessage
    e.client.window = int(wid, 0)
    e.client.message_type = x.XInternAtom(d, b"_NET_WM_STATE", 0)
    e.client.format = 32
    e.client.data[0] = 0  # remove
    e.client.data[1] = x.XInternAtom(d, b"_NET_WM_STATE_FULLSCREEN", 0)
    e.client.data[3] = 2  # from a pager
    mask = (1 << 19) | (1 << 20)  # SubstructureNotify, SubstructureRedirect
    if not x.XSendEvent(d, x.XDefaultRootWindow(d), 0, mask, ctypes.byref(e)):
        sys.exit("XSendEvent failed")
    x.XFlush(d)
    x.XCloseDisplay(d)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "icon":
        icon(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "close":
        close(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "fills":
        fills(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "unfullscreen":
        unfullscreen(sys.argv[2])
    else:
        sys.exit("usage: window_x11_props.py icon WID PNG | close WID | fills XWD PNG | "
                 "unfullscreen WID")
