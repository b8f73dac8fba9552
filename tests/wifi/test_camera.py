#!/usr/bin/env python3
"""A stand-in for the WiFi microscope, for the tests and for trying Wavenor without one.

It listens on 127.0.0.1 only, on two ports (free ones unless given):
  - the stream port: GET of any path without "action=command" serves a motion-JPEG stream
    (multipart/x-mixed-replace, 10 frames a second unless --fps says otherwise, frames of the
    current size);
    GET /?action=command&...&id=N&group=01&value=V is a picture setting, answered "OK";
  - the HTTP port: GET /apply.cgi?...&video_idx=N switches the frame size (5 = 320x240,
    3 = 640x480, 4 = 1280x1024) and closes the running streams, as the camera restarts its
    stream in the new size.
Every request goes to the request log (JSON lines: time, port name, path, query, the user and
password of basic authentication, the answer's status).

Modes: "normal"; "refuse" (nothing listens: connections are refused); "silent" (connections are
taken, requests read and never answered); "unauthorized" (every request is answered 401);
"error500" (every request is answered 500). Hostile or broken streams, for the program's
resilience: "endless" (each stream is one part without a length that never ends); "huge" (one
part that claims 2,000,000,000 bytes, then bytes without end); "broken" (the frames as in
"normal", with, in turn between them, bytes that belong to no part, a part of type text/plain
and a part cut short of its stated length); "resize" (a size switch changes the frames of the
running streams instead of ending them, as a camera that changes its size in one connection;
with --resize-every N each stream also changes by itself between its first size and another
every N frames, as a camera that keeps changing its size); "close" (every stream is answered
and closed before its first frame); "status" (every request is answered with the status line
of --status-line, whatever it holds, and closed: by default a 500 whose reason runs on for
10 kB with backspace and DEL bytes among its words).

The HTTP port also takes the stand-in's own controls, which no camera has, for tests that
change the camera while it runs: GET /test/mode?name=M switches to mode M (one of those that
answer) and ends the running streams, as a camera that fails or comes back;
GET /test/hold?frames=N lets the running and later streams send N more frames and then send
nothing, their connections kept, until the next hold (N = -1 ends the hold);
GET /test/hold?answers=1 holds the answers to the picture settings and size switches that come
from then on (the streams go on), until GET /test/hold?answers=0, when they are answered as the
camera's mode then is.

When it listens it prints one JSON line on stdout, {"address", "stream_port", "http_port"}, and
writes the same to --ready-file when given. It ends by itself after --lifetime seconds.

The frames are baseline JPEG pictures drawn from flat 8 x 8 blocks (only the DC coefficient of
each block is coded), so that they can be made fast enough with the standard library alone: a
colour gradient, a grid and a white bar that moves one block a frame.

With --stamp each frame carries the wall-clock time it is sent and its number, for benchmarks
that read the delay and the frames skipped off the screen: a black band from 3/4 of the height,
1/24 of the height tall, with a red bar 1/40 of the width wide whose left edge stands at the
milliseconds modulo (width - width/40), one pixel a millisecond, rounded down to a block (so
that a stamp is never later than the sending, and at most 8 ms earlier);
and a second such band from 3/4 + 1/12 of the height whose bar stands at the frame's number
modulo 39, in bar widths. The frames are then coded with a restart marker after each row of
blocks, so that the bands' rows can be swapped in as they are sent.
"""

import argparse
import base64
import json
import os
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

SIZES = {5: (320, 240), 3: (640, 480), 4: (1280, 1024)}
BOUNDARY = "wavenorframe"
FRAME_INTERVAL = 0.1
FRAMES_PER_SIZE = 16
ANSWERING_MODES = ["normal", "silent", "unauthorized", "error500", "endless", "huge", "broken",
                   "resize", "close", "status"]
# Mode "status"'s line unless --status-line gives one.
LONG_REFUSAL = ("HTTP/1.1 500 The camera is busy\b\b\b\b\x7f\x7f recording to its card; "
                + "try again when it is done " * 400)

# ---- JPEG of flat blocks ----

# The DC tables of the JPEG standard's examples (luminance, chrominance): code lengths 1..16
# and the categories they code.
DC_LUMA_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_CHROMA_BITS = [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
# Every block ends at once: the AC table holds the end-of-block symbol only, one bit long.
AC_BITS = [1] + [0] * 15
AC_VALUES = [0x00]


def huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


DC_CODES = [huffman_codes(DC_LUMA_BITS, DC_VALUES), huffman_codes(DC_CHROMA_BITS, DC_VALUES)]
AC_CODE = huffman_codes(AC_BITS, AC_VALUES)[0]


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        while self.n >= 8:
            self.n -= 8
            byte = (self.acc >> self.n) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)
        return bytes(self.out)


def segment(marker, payload):
    return bytes([0xFF, marker]) + (len(payload) + 2).to_bytes(2, "big") + payload


def jpeg_header(width, height, restart_blocks=0):
    """Everything of a baseline JPEG of flat 8 x 8 blocks before its coded data, with a restart
    interval of `restart_blocks` blocks when it is not 0."""
    out = bytearray(b"\xFF\xD8")
    # Quantiser 8 everywhere: the DC coefficient of a flat block of level v is v - 128.
    out += segment(0xDB, bytes([0]) + bytes([8] * 64))
    if restart_blocks:
        out += segment(0xDD, restart_blocks.to_bytes(2, "big"))
    sof = bytes([8]) + height.to_bytes(2, "big") + width.to_bytes(2, "big") + bytes([3])
    for cid in (1, 2, 3):
        sof += bytes([cid, 0x11, 0])
    out += segment(0xC0, sof)
    out += segment(0xC4, bytes([0x00]) + bytes(DC_LUMA_BITS) + bytes(DC_VALUES))
    out += segment(0xC4, bytes([0x01]) + bytes(DC_CHROMA_BITS) + bytes(DC_VALUES))
    out += segment(0xC4, bytes([0x10]) + bytes(AC_BITS) + bytes(AC_VALUES))
    # Chrominance: DC table 1, and the one AC table.
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x10, 3, 0x10, 0, 63, 0]))
    return out


def put_blocks(bits, colours, previous):
    """Codes flat blocks of the given (Y, Cb, Cr) colours, each DC against `previous`."""
    for colour in colours:
        for c in range(3):
            dc = max(-128, min(127, int(colour[c]) - 128))
            diff = dc - previous[c]
            previous[c] = dc
            category = abs(diff).bit_length()
            code, length = DC_CODES[0 if c == 0 else 1][category]
            bits.put(code, length)
            if category:
                extra = diff if diff > 0 else diff + (1 << category) - 1
                bits.put(extra, category)
            bits.put(*AC_CODE)


def encode_blocks(width, height, block_colour):
    """A baseline JPEG whose 8 x 8 blocks are flat: block_colour(bx, by) gives (Y, Cb, Cr)."""
    bw, bh = (width + 7) // 8, (height + 7) // 8
    out = jpeg_header(width, height)
    bits = BitWriter()
    put_blocks(bits, (block_colour(bx, by) for by in range(bh) for bx in range(bw)), [0, 0, 0])
    out += bits.flush()
    out += b"\xFF\xD9"
    return bytes(out)


def encode_rows(width, height, block_colour):
    """The header and the rows of blocks of a baseline JPEG as encode_blocks makes it, with a
    restart interval of one row: each row is coded on its own (its DC predictions start at 0)
    and may be swapped for another; assemble() joins them."""
    bw, bh = (width + 7) // 8, (height + 7) // 8
    return bytes(jpeg_header(width, height, bw)), [
        encode_row(bw, lambda bx, by=by: block_colour(bx, by)) for by in range(bh)]


def encode_row(bw, block_colour):
    """One row of flat blocks, byte-aligned: block_colour(bx) gives (Y, Cb, Cr)."""
    bits = BitWriter()
    put_blocks(bits, (block_colour(bx) for bx in range(bw)), [0, 0, 0])
    return bits.flush()


def assemble(header, rows):
    out = [header]
    for i, row in enumerate(rows):
        out.append(row)
        if i + 1 < len(rows):
            out.append(bytes([0xFF, 0xD0 + i % 8]))
    out.append(b"\xFF\xD9")
    return b"".join(out)


class StampedFrames:
    """The test pictures of one size with the time stamp band (see --stamp above)."""

    def __init__(self, width, height):
        self.bar = max(1, width // 40 // 8)  # blocks
        self.cycle = width - width // 40  # milliseconds, one pixel each
        self.width = width
        self.band = self.rows(3 * height // 4, height // 24)
        self.counter_band = self.rows(3 * height // 4 + height // 12, height // 24)
        bw, bh = (width + 7) // 8, (height + 7) // 8
        self.frames = []
        for i in range(FRAMES_PER_SIZE):
            header, rows = encode_rows(width, height, picture_colour(width, height, i))
            self.frames.append((header, rows))
        red, black = rgb_to_ycc(255, 0, 0), rgb_to_ycc(0, 0, 0)
        self.stamps = [encode_row(bw, lambda bx, at=at: red if at <= bx < at + self.bar
                                  else black)
                       for at in range(bw - self.bar + 1)]

    @staticmethod
    def rows(top, tall):
        return range(top // 8, (top + tall) // 8 + 1)

    def frame(self, n, now_ms):
        header, rows = self.frames[n % len(self.frames)]
        at = min(len(self.stamps) - 1, now_ms % self.cycle // 8)
        counted = min(len(self.stamps) - 1, round(n % 39 * (self.width // 40) / 8))
        rows = list(rows)
        for by in self.band:
            rows[by] = self.stamps[at]
        for by in self.counter_band:
            rows[by] = self.stamps[counted]
        return assemble(header, rows)


def rgb_to_ycc(r, g, b):
    y = 0.299 * r + 0.587 * g + 0.114 * b
    return (y, 128 - 0.168736 * r - 0.331264 * g + 0.5 * b,
            128 + 0.5 * r - 0.418688 * g - 0.081312 * b)


def picture_colour(width, height, frame):
    bw, bh = (width + 7) // 8, (height + 7) // 8
    bar = frame % bw

    def colour(bx, by):
        if bx == bar:
            return rgb_to_ycc(255, 255, 255)
        if bx % 10 == 0 or by % 10 == 0:
            return rgb_to_ycc(40, 40, 40)
        return rgb_to_ycc(255 * bx // bw, 255 * by // bh, 160)

    return colour


def test_picture(width, height, frame):
    return encode_blocks(width, height, picture_colour(width, height, frame))


# ---- The camera ----

class Camera:
    def __init__(self, args):
        self.mode = args.mode
        self.lock = threading.Lock()
        self.size = (args.width, args.height)
        self.generation = 0  # counts size switches; a stream of an older size ends
        self.frames = {}
        self.log_path = args.log
        self.stop = threading.Event()
        self.interval = 1.0 / args.fps
        self.stamp = args.stamp
        self.resize_every = args.resize_every
        self.status_line = args.status_line.encode("latin-1").decode("unicode_escape").encode(
            "latin-1")
        # Frames the streams may still send; None: no hold.
        self.hold = None
        self.hold_changed = threading.Condition()
        # The answers to settings wait while this is set.
        self.answers_held = False

    def frames_of(self, size):
        with self.lock:
            cached = self.frames.get(size)
        if cached is None:
            if self.stamp:
                cached = StampedFrames(*size)
            else:
                cached = [test_picture(size[0], size[1], i) for i in range(FRAMES_PER_SIZE)]
            with self.lock:
                self.frames[size] = cached
        return cached

    def log(self, entry):
        if not self.log_path:
            return
        line = json.dumps(entry, sort_keys=True) + "\n"
        with self.lock:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(line)

    def switch(self, idx):
        size = SIZES.get(idx)
        if size is None:
            return False
        with self.lock:
            self.size = size
            if self.mode != "resize":
                self.generation += 1
        return True

    def current(self):
        with self.lock:
            return self.size, self.generation

    def set_mode(self, mode):
        with self.lock:
            self.mode = mode
            self.generation += 1

    def set_hold(self, frames):
        with self.hold_changed:
            self.hold = None if frames < 0 else frames
            self.hold_changed.notify_all()

    def set_answers_held(self, held):
        with self.hold_changed:
            self.answers_held = held
            self.hold_changed.notify_all()

    def wait_to_answer(self):
        """Returns once a setting may be answered: at once unless the answers are held, else
        when they are let go; False once the camera ends."""
        with self.hold_changed:
            while self.answers_held and not self.stop.is_set():
                self.hold_changed.wait(0.1)
        return not self.stop.is_set()

    def take_frame(self):
        """Waits while the streams are held; then one frame may go. None once the camera
        ends, else whether it waited."""
        waited = False
        with self.hold_changed:
            while self.hold == 0 and not self.stop.is_set():
                waited = True
                self.hold_changed.wait(0.1)
            if self.hold:
                self.hold -= 1
        return None if self.stop.is_set() else waited


def make_handler(camera, port_name):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.0"

        def log_message(self, *args):
            pass

        def handle(self):
            # A client that went while its answer was held (a request called off).
            try:
                super().handle()
            except (BrokenPipeError, ConnectionResetError):
                pass

        def credentials(self):
            header = self.headers.get("Authorization", "")
            if not header.startswith("Basic "):
                return None
            try:
                return base64.b64decode(header[6:]).decode("utf-8", "replace")
            except ValueError:
                return None

        def record(self, status):
            parts = urlsplit(self.path)
            camera.log({"time": time.time(), "port": port_name, "path": parts.path,
                        "query": {k: v[-1] for k, v in parse_qs(parts.query,
                                                                  keep_blank_values=True).items()},
                        "auth": self.credentials(), "status": status})

        def answer(self, status, body=b"", content_type="text/plain"):
            self.record(status)
            self.send_response(status)
            if status == 401:
                self.send_header("WWW-Authenticate", 'Basic realm="camera"')
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if port_name == "http" and self.control():
                return
            if self.setting() and not camera.wait_to_answer():
                self.close_connection = True
                return
            if camera.mode == "silent":
                self.record(None)
                camera.stop.wait()
                self.close_connection = True
                return
            if camera.mode == "unauthorized":
                self.answer(401, b"Unauthorized")
                return
            if camera.mode == "error500":
                self.answer(500, b"Internal Server Error")
                return
            if camera.mode == "status":
                self.record(None)
                body = b"refused"
                self.wfile.write(camera.status_line + b"\r\nContent-Type: text/plain\r\n"
                                 + b"Content-Length: %d\r\n\r\n" % len(body) + body)
                self.close_connection = True
                return
            query = parse_qs(urlsplit(self.path).query)
            if port_name == "http":
                if urlsplit(self.path).path == "/apply.cgi":
                    idx = query.get("video_idx", [""])[-1]
                    ok = idx.isdigit() and camera.switch(int(idx))
                    self.answer(200 if ok else 400, b"OK" if ok else b"bad video_idx")
                else:
                    self.answer(404, b"not found")
                return
            if query.get("action", [""])[-1] == "command":
                self.answer(200, b"OK")
                return
            self.stream()

        def setting(self):
            """A picture setting or a size switch (or any other request on the HTTP port that
            is not a control), not a stream."""
            if port_name == "http":
                return True
            return parse_qs(urlsplit(self.path).query).get("action", [""])[-1] == "command"

        def control(self):
            """The stand-in's own controls (see above), whatever the mode; False for any other
            request."""
            parts = urlsplit(self.path)
            query = parse_qs(parts.query)
            if parts.path == "/test/mode" and query.get("name", [""])[-1] in ANSWERING_MODES:
                camera.set_mode(query["name"][-1])
            elif parts.path == "/test/hold" and query.get("frames", [""])[-1].lstrip("-").isdigit():
                camera.set_hold(int(query["frames"][-1]))
            elif parts.path == "/test/hold" and query.get("answers", [""])[-1] in ("0", "1"):
                camera.set_answers_held(query["answers"][-1] == "1")
            else:
                return False
            self.answer(200, b"OK")
            return True

        def endless_part(self, head):
            """One part with `head` whose bytes never end (until the connection closes)."""
            self.wfile.write(("--%s\r\n%s\r\n" % (BOUNDARY, head)).encode("ascii"))
            chunk = bytes(range(256)) * 4096
            while not camera.stop.is_set():
                self.wfile.write(chunk)

        def broken_part(self, n, data):
            """What "broken" sends before frame n: in turn nothing, bytes that belong to no
            part, a part that is no picture, a picture cut short of its stated length."""
            kind = n % 8
            if kind == 2:
                self.wfile.write(bytes((n * 37 + i * 101) % 256 for i in range(3000)) + b"\r\n")
            elif kind == 4:
                self.wfile.write(("--%s\r\nContent-Type: text/plain\r\nContent-Length: 5"
                                  "\r\n\r\nhello\r\n" % BOUNDARY).encode("ascii"))
            elif kind == 6:
                self.wfile.write(("--%s\r\nContent-Type: image/jpeg\r\nContent-Length: %d"
                                  "\r\n\r\n" % (BOUNDARY, len(data))).encode("ascii"))
                self.wfile.write(data[:len(data) // 2] + b"\r\n")

        def stream(self):
            self.record(200)
            size, generation = camera.current()
            frames = camera.frames_of(size)
            self.send_response(200)
            self.send_header("Content-Type",
                             "multipart/x-mixed-replace;boundary=" + BOUNDARY)
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            n = 0
            next_time = time.monotonic()
            first_size = size
            if camera.mode == "close":
                self.close_connection = True
                return
            try:
                if camera.mode == "endless":
                    self.endless_part("Content-Type: image/jpeg\r\n")
                elif camera.mode == "huge":
                    self.endless_part("Content-Type: image/jpeg\r\nContent-Length: 2000000000\r\n")
                while (waited := camera.take_frame()) is not None:
                    if waited:
                        next_time = time.monotonic()  # no burst after a hold
                    if camera.current()[1] != generation:
                        break
                    wanted = camera.current()[0]
                    if camera.resize_every and (n // camera.resize_every) % 2:
                        wanted = SIZES[5] if first_size != SIZES[5] else SIZES[3]
                    if wanted != size:
                        size = wanted
                        frames = camera.frames_of(size)
                    if camera.stamp:
                        data = frames.frame(n, int(time.time() * 1000))
                    else:
                        data = frames[n % len(frames)]
                    if camera.mode == "broken":
                        self.broken_part(n, data)
                    self.wfile.write(("--%s\r\nContent-Type: image/jpeg\r\n"
                                      "Content-Length: %d\r\n\r\n" % (BOUNDARY, len(data))
                                      ).encode("ascii"))
                    self.wfile.write(data)
                    self.wfile.write(b"\r\n")
                    self.wfile.flush()
                    n += 1
                    next_time += camera.interval
                    camera.stop.wait(max(0.0, next_time - time.monotonic()))
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True

    return Handler


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def refused_port():
    """A port on which nothing listens: taken from the system, then let go."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--mode", choices=["refuse"] + ANSWERING_MODES, default="normal")
    p.add_argument("--stream-port", type=int, default=0)
    p.add_argument("--http-port", type=int, default=0)
    p.add_argument("--width", type=int, default=640)
    p.add_argument("--height", type=int, default=480)
    p.add_argument("--fps", type=float, default=1.0 / FRAME_INTERVAL,
                   help="frames a second of the stream")
    p.add_argument("--lifetime", type=float, default=120.0,
                   help="seconds after which the camera ends by itself")
    p.add_argument("--resize-every", type=int, default=0,
                   help='in mode "resize": frames after which each stream changes its size')
    p.add_argument("--status-line", default=LONG_REFUSAL,
                   help='in mode "status": the status line of every answer, Python escapes '
                        '(\\x08) for bytes that cannot be typed')
    p.add_argument("--stamp", action="store_true",
                   help="each frame carries the time it is sent (see above)")
    p.add_argument("--log", help="request log, JSON lines")
    p.add_argument("--ready-file", help="where to write the ports once listening")
    args = p.parse_args()

    camera = Camera(args)
    servers = []
    if args.mode == "refuse":
        ports = {"stream": args.stream_port or refused_port(),
                 "http": args.http_port or refused_port()}
    else:
        ports = {}
        for name, port in (("stream", args.stream_port), ("http", args.http_port)):
            server = Server(("127.0.0.1", port), make_handler(camera, name))
            servers.append(server)
            ports[name] = server.server_address[1]
            threading.Thread(target=server.serve_forever, name="camera-" + name,
                             daemon=True).start()
        if args.mode in ("normal", "broken", "resize"):
            camera.frames_of(camera.current()[0])  # the first stream starts without delay

    ready = json.dumps({"address": "127.0.0.1", "stream_port": ports["stream"],
                        "http_port": ports["http"]})
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(ready + "\n")
        os.replace(tmp, args.ready_file)
    print(ready, flush=True)

    try:
        camera.stop.wait(args.lifetime)
    except KeyboardInterrupt:
        pass
    camera.stop.set()
    for server in servers:
        server.shutdown()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
