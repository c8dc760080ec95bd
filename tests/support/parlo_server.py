#!/usr/bin/env python3
"""A loopback server speaking the online client's packet protocol, for tests.

It makes a CA and a server certificate with openssl, writes the CA as curl-ca-bundle.crt into
the working folder, listens on 127.0.0.1 (port 0, printed as "PORT <n>") and ends itself after
--lifetime seconds. It has its own frame codec. Each line on standard input is one JSON command;
each gets one answer line on standard output:

  {"cmd": "reply", "frames": [[id, "hex payload"], ...], "headers": [[name, value], ...]}
      queues the reply of a later request (replies go out in queue order)
  {"cmd": "login", "user_id": n, "token": "text"}   how the default login reply answers
  {"cmd": "fault", "kind": K, "seconds": s}   the next request meets the fault K: drop, truncated,
      oversized, slow, status500, no_token, wrong_cert
  {"cmd": "dump"}   "DUMP <n>", then n lines "<login 0|1>\t<frame ids ,>\t<headers hex>\t<body hex>"
  {"cmd": "web_reply", "path": "/web/x.php", "status": 200, "body": "hex", "delay": s, "hangup": false}
      queues the answer of a later web request to that path (its query aside); with hangup the
      connection ends before the body
  {"cmd": "web_config", "key": "32 bytes", "fragments": [six texts], "delay": s}
      the submission cipher's key and checksum fragments; every submission waits s seconds
  {"cmd": "replay", "id": n, "body": "hex"}   the replay the replay path serves for score id n
  {"cmd": "bot", "on": true}   a chat bot: confirms channel joins, answers channel messages and
      writes to their sender privately
  {"cmd": "room", "id": n, "name": "text", "password": "text", "players": [user ids], "host": n,
       "slots": m}   lists a room (m open slots, the players first): a client that sends JOIN_LOBBY
      gets ROOM_CREATED for every listed room in the reply
  {"cmd": "room_requests"}   "ROOMS <json>": the JOIN_ROOM ({"join": id, "password": text}) and
      CREATE_ROOM ({"create": name}) frames received, in order
  {"cmd": "webdump"}   "WEB <n>", then n lines "<method>\t<path hex>\t<headers hex>\t<verdict hex>\t<text hex>"
  {"cmd": "match_room", "id": n, "name": t, "beatmap_id": n, "beatmap_md5": t, "beatmap_name": t,
      "host": "client"|"bot", "mods": n, "win_condition": n, "freemod": false}
      opens the room of the match bot, which sits in slot 1 of it; the client joins with JOIN_ROOM
  {"cmd": "match_bot", "action": A, ...}   the bot acts; its frames go out with the next reply:
      ready, unready, load, skip, fail, complete, abort, kick (the client leaves the room),
      map (with beatmap_id, beatmap_md5, beatmap_name), score (with the frame's fields by name,
      and "portions": [combo, bonus] or "v2_without_portions": true)
  {"cmd": "mirror_set", "id": n, "folder": path}   the mirror serves the folder's files zipped as set n
  {"cmd": "quit"}
A request without a queued reply gets an empty 200, or for a login body the login reply.

GETs answer a few fixed paths for the plain HTTP client's tests: /hello, /other, /binary,
/missing (404), /broken (500), /redirect (to /binary), /redirect-plain (to http://), /loop,
/halfway (a tenth of the announced body, then the connection ends) and /slow (4 s).

Web host: /web/... paths (see parlo_web.py); submissions are decrypted and checked, replays
served from the ones given, leaderboards answered with an empty list unless a reply was queued.

The match bot answers the client's room packets as the server would for a room of two (see
match_answers): joining, ready, the start, loading, skips, score frames and the end.

Beatmap-set mirror: /set/<id> answers a zip made on the spot (see SETS), and the avatar host
/<user id> a small PNG whose colour follows the id (user 404 gets a 404).
"""

import argparse
import http.server
import json
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import warnings
import zipfile
import io
import zlib
import urllib.parse

import parlo_web

MAX_PACKET = 10 * 1024 * 1024


def frame(packet_id, payload=b""):
    return struct.pack("<HBI", packet_id, 0, len(payload)) + payload


def frame_ids(body):
    """The ids of the frames in a request body, or None when it is not a batch of frames."""
    ids, offset = [], 0
    while offset < len(body):
        if len(body) - offset < 7:
            return None
        packet_id, _, length = struct.unpack_from("<HBI", body, offset)
        offset += 7 + length
        if offset > len(body):
            return None
        ids.append(packet_id)
    return ids


def frames_of(body):
    """(id, payload) of every frame of a batch."""
    out, offset = [], 0
    while len(body) - offset >= 7:
        packet_id, _, length = struct.unpack_from("<HBI", body, offset)
        out.append((packet_id, body[offset + 7:offset + 7 + length]))
        offset += 7 + length
    return out


def read_text(data, offset):
    """(text, next offset) of a marker-and-ULEB128 string."""
    if offset >= len(data) or data[offset] != 0x0B:
        return "", offset + 1
    offset += 1
    length, shift = 0, 0
    while offset < len(data):
        byte = data[offset]
        offset += 1
        length |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            break
    return data[offset:offset + length].decode("utf-8", "replace"), offset + length


def text(value):
    raw = value.encode()
    out = bytearray([0x0B])
    length = len(raw)
    while True:
        byte = length & 0x7F
        length >>= 7
        out.append(byte | (0x80 if length else 0))
        if not length:
            break
    return bytes(out) + raw


BOT_ID = 5


def bot_answers(body):
    """The bot's frames for a batch: a joined channel is confirmed; a channel message is answered
    there, and the sender gets a private message."""
    out = b""
    for packet_id, payload in frames_of(body):
        if packet_id == 63:
            name, _ = read_text(payload, 0)
            out += frame(64, text(name))
        elif packet_id == 1:
            sender, at = read_text(payload, 0)
            said, at = read_text(payload, at)
            channel, _ = read_text(payload, at)
            out += frame(7, text("bot") + text("hi %s, you said: %s" % (sender, said)) + text(channel) + struct.pack("<i", BOT_ID))
            out += frame(7, text("bot") + text("psst, over here") + text(sender) + struct.pack("<i", BOT_ID))
    return out


def wire_text(value):
    """A string as the room record writes it: an empty one is a single zero byte."""
    return text(value) if value else b"\x00"


def room_record(room_id, name, password="", players=(), host=0, slots=8):
    """The wire form of a room: the players in the first slots (not ready), then open slots up to
    `slots`, the rest locked; no beatmap, no mods."""
    players = list(players)
    statuses = [4] * len(players) + [1] * max(0, slots - len(players))
    statuses = (statuses + [2] * 16)[:16]
    out = struct.pack("<HBBI", room_id, 0, 0, 0) + wire_text(name) + wire_text(password)
    out += wire_text("") + struct.pack("<i", 0) + wire_text("")
    out += bytes(statuses) + bytes(16)
    out += b"".join(struct.pack("<i", user) for user in players)
    out += struct.pack("<iBBBB", host, 0, 0, 0, 0) + struct.pack("<i", 0)
    return out


def room_answers(body):
    """The lobby's side of a batch: JOIN_LOBBY is answered with the listed rooms; JOIN_ROOM and
    CREATE_ROOM are recorded."""
    out = b""
    for packet_id, payload in frames_of(body):
        if packet_id == 30:
            with STATE.lock:
                out += b"".join(frame(27, record) for record in STATE.rooms)
        elif packet_id == 32 and len(payload) >= 4:
            password, _ = read_text(payload, 4)
            with STATE.lock:
                STATE.room_requests.append({"join": struct.unpack_from("<i", payload)[0], "password": password})
        elif packet_id == 31 and len(payload) >= 8:
            name, _ = read_text(payload, 8)
            with STATE.lock:
                STATE.room_requests.append({"create": name})
    return out


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True, capture_output=True)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Loopback test CA")
    names = {
        "good": "IP:127.0.0.1,DNS:localhost,DNS:packet.localhost,DNS:web.localhost,DNS:avatar.localhost",
        "other": "DNS:other.invalid",
    }
    for name, sans in names.items():
        with open(os.path.join(folder, name + ".ext"), "w") as ext:
            ext.write("subjectAltName=" + sans + "\n")
        run("req", *ec, "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name)
        run("x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext")


def make_zip(entries):
    """entries: (name, bytes) or (name, target, "link") tuples."""
    out = io.BytesIO()
    warnings.simplefilter("ignore", UserWarning)  # a duplicate name is one of the test sets
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for entry in entries:
            if len(entry) == 3:
                info = zipfile.ZipInfo(entry[0])
                info.create_system = 3
                info.external_attr = (0o120777 << 16)
                archive.writestr(info, entry[1])
            else:
                archive.writestr(entry[0], entry[1])
    return out.getvalue()


def forge_size(data, size):
    """The zip with every declared uncompressed size replaced (local and central headers)."""
    data = bytearray(data)
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = data.find(signature)
        while at >= 0:
            struct.pack_into("<I", data, at + offset, size)
            at = data.find(signature, at + 4)
    return bytes(data)


NESTED = [("song.txt", b"title"), ("sb/layer/bg.png", b"png bytes"), ("sb/other.txt", b"x" * 5000)]


def beatmap_set(set_id):
    """(status, body) for a set id of the mirror."""
    if set_id in (1, 8):
        return 200, make_zip(NESTED)
    if set_id == 2:
        return 200, make_zip([("../x", b"out"), ("a\\..\\b", b"out"), ("/abs", b"out"), ("C:x", b"out"),
                              ("ok.txt", b"kept")])
    if set_id == 3:
        return 200, make_zip([("link", "/etc/passwd", "link"), ("ok.txt", b"kept")])
    if set_id == 4:
        return 200, forge_size(make_zip([("huge.bin", b"tiny")]), 0xFFFFFFF0)
    if set_id == 5:
        return 200, make_zip([])
    if set_id == 6:
        return 200, b"<html><body>Please log in</body></html>"
    if set_id == 12:
        return 200, make_zip([("a.txt", b"first"), ("b/c.txt", b"second"), ("a.txt", b"again")])
    if set_id == 11:
        return 200, forge_size(make_zip([("first.txt", b"y" * 4000), ("second.txt", b"z" * 4000)]), 10)
    return 404, b"<html>no such set</html>"


# ---- the match bot: a room of the client and one scripted opponent -------------------------------

MATCH_BOT_ID = 77
SLOT_OPEN, SLOT_NOT_READY, SLOT_READY, SLOT_NO_MAP, SLOT_PLAYING = 1, 4, 8, 16, 32
OCCUPIED = 0x7C


class Match:
    """The bot's room. Slot 0 is the client's once it joined, slot 1 the bot's. Frames for the client
    wait in `pending` until the next reply."""

    def __init__(self):
        self.room = None
        self.pending = b""
        self.loaded = set()
        self.skipped = set()
        self.completed = set()


def pack_room(room):
    """The wire form of the bot's room, with its beatmap, mods and slots as they stand."""
    out = struct.pack("<HBBI", room["id"], room["in_progress"], 0, room["mods"])
    out += wire_text(room["name"]) + wire_text("")  # no password
    out += wire_text(room["beatmap_name"]) + struct.pack("<i", room["beatmap_id"]) + wire_text(room["beatmap_md5"])
    out += bytes(slot["status"] for slot in room["slots"])
    out += bytes(0 for _ in room["slots"])
    for slot in room["slots"]:
        if slot["status"] & OCCUPIED:
            out += struct.pack("<i", slot["user_id"])
    out += struct.pack("<iBBBB", room["host_id"], 0, room["win_condition"], 0, 1 if room["freemod"] else 0)
    if room["freemod"]:
        out += b"".join(struct.pack("<I", slot["mods"]) for slot in room["slots"])
    return out + struct.pack("<i", 1234)


def presence(user_id, name):
    return frame(83, struct.pack("<i", user_id) + text(name) + struct.pack("<BBBffi", 0, 0, 0, 0.0, 0.0, 0))


def match_open(command, client_id):
    slots = [{"status": SLOT_OPEN, "user_id": 0, "mods": 0} for _ in range(16)]
    slots[1] = {"status": SLOT_NOT_READY, "user_id": MATCH_BOT_ID, "mods": 0}
    match = Match()
    match.room = {
        "id": int(command.get("id", 60)), "in_progress": 0, "mods": int(command.get("mods", 0)),
        "name": command.get("name", "bot room"), "beatmap_name": command.get("beatmap_name", ""),
        "beatmap_id": int(command.get("beatmap_id", 0)), "beatmap_md5": command.get("beatmap_md5", ""),
        "host_id": client_id if command.get("host", "client") == "client" else MATCH_BOT_ID,
        "win_condition": int(command.get("win_condition", 0)), "freemod": bool(command.get("freemod", False)),
        "slots": slots,
    }
    return match


def room_update(match):
    return frame(26, pack_room(match.room))


def playing_ids(match):
    return {slot["user_id"] for slot in match.room["slots"] if slot["status"] & SLOT_PLAYING}


def match_everyone(match, done, packet_id):
    """The frame that tells everyone once every playing player is in `done`."""
    ids = playing_ids(match)
    return frame(packet_id) if ids and ids <= done else b""


def match_finish(match):
    match.room["in_progress"] = 0
    for slot in match.room["slots"]:
        if slot["status"] & OCCUPIED:
            slot["status"] = SLOT_NOT_READY
    match.loaded, match.skipped, match.completed = set(), set(), set()
    return frame(58) + room_update(match)


def score_frame(slot, fields):
    names = ("count300", "count100", "count50", "countGeki", "countKatu", "countMiss")
    out = struct.pack("<iB", int(fields.get("time", 0)), slot)
    out += b"".join(struct.pack("<H", int(fields.get(n, 0))) for n in names)
    out += struct.pack("<iHHBBB", int(fields.get("score", 0)), int(fields.get("combo", 0)), int(fields.get("maxCombo", 0)),
                       int(fields.get("perfect", 0)), int(fields.get("hp", 200)), 0)
    if "portions" in fields:
        combo, bonus = fields["portions"]
        return out + b"\x01" + struct.pack("<dd", combo, bonus)
    return out + (b"\x01" if fields.get("v2_without_portions") else b"\x00")


def match_bot_act(match, command):
    """The bot's own move; its frames wait for the next reply."""
    action = command.get("action")
    room = match.room
    bot_slot = room["slots"][1]
    out = b""
    if action in ("ready", "unready"):
        bot_slot["status"] = SLOT_READY if action == "ready" else SLOT_NOT_READY
        out = room_update(match)
    elif action == "load":
        match.loaded.add(MATCH_BOT_ID)
        out = match_everyone(match, match.loaded, 53)
    elif action == "skip":
        match.skipped.add(MATCH_BOT_ID)
        out = frame(81, struct.pack("<i", MATCH_BOT_ID)) + match_everyone(match, match.skipped, 61)
    elif action == "fail":
        out = frame(57, struct.pack("<i", 1))
    elif action == "complete":
        match.completed.add(MATCH_BOT_ID)
        if playing_ids(match) <= match.completed:
            out = match_finish(match)
    elif action == "abort":
        out = frame(106)
        match_finish(match)
    elif action == "kick":
        for slot in room["slots"]:
            if slot["status"] & OCCUPIED and slot["user_id"] != MATCH_BOT_ID:
                slot["status"], slot["user_id"] = SLOT_OPEN, 0
        out = room_update(match)
    elif action == "map":
        room["beatmap_id"] = int(command.get("beatmap_id", 0))
        room["beatmap_md5"] = command.get("beatmap_md5", "")
        room["beatmap_name"] = command.get("beatmap_name", "")
        out = room_update(match)
    elif action == "score":
        out = frame(48, score_frame(1, command))
    match.pending += out


def match_answers(match, body, client_id):
    """The server's answer to the client's room packets of one batch, then the bot's waiting frames."""
    # What the bot did first: the answers below pack the room as it is now, so they come last.
    out = match.pending
    match.pending = b""
    room = match.room
    own = None
    if room is not None:
        own = next((slot for slot in room["slots"] if slot["status"] & OCCUPIED and slot["user_id"] == client_id), None)
    for packet_id, payload in frames_of(body):
        if room is None:
            break
        if packet_id == 32 and len(payload) >= 4 and struct.unpack_from("<i", payload)[0] == room["id"]:
            room["slots"][0] = {"status": SLOT_NOT_READY, "user_id": client_id, "mods": 0}
            own = room["slots"][0]
            out += presence(MATCH_BOT_ID, "bot") + presence(client_id, "tester") + frame(36, pack_room(room))
        elif own is None:
            continue
        elif packet_id == 33:
            own["status"], own["user_id"] = SLOT_OPEN, 0
            own = None
        elif packet_id in (39, 55, 54, 59):
            own["status"] = {39: SLOT_READY, 55: SLOT_NOT_READY, 54: SLOT_NO_MAP, 59: SLOT_NOT_READY}[packet_id]
            out += room_update(match)
        elif packet_id == 44 and room["host_id"] == client_id:
            room["in_progress"] = 1
            for slot in room["slots"]:
                if slot["status"] & SLOT_READY:
                    slot["status"] = SLOT_PLAYING
            out += frame(46, pack_room(room))
        elif packet_id == 52:
            match.loaded.add(client_id)
            out += match_everyone(match, match.loaded, 53)
        elif packet_id == 60:
            match.skipped.add(client_id)
            out += frame(81, struct.pack("<i", client_id)) + match_everyone(match, match.skipped, 61)
        elif packet_id == 47:
            out += frame(48, payload)
        elif packet_id == 49:
            match.completed.add(client_id)
            if playing_ids(match) <= match.completed:
                out += match_finish(match)
    return out


def folder_zip(folder):
    """The files of a folder as a zip, their names relative to it."""
    entries = []
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                entries.append((os.path.relpath(path, folder), f.read()))
    return make_zip(entries)


def png(user_id):
    """An 8x8 opaque PNG in a colour of the id."""
    colour = bytes(((user_id * 67) % 256, (user_id * 151) % 256, (user_id * 29) % 256))
    rows = b"".join(b"\x00" + colour * 8 for _ in range(8))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.replies = []
        self.faults = []
        self.requests = []
        self.login_user_id = 1000
        self.login_token = "tok-loopback-1"
        self.rate_limited = set()
        self.agents = []
        self.web_replies = {}
        self.web_log = []
        self.submit_key = b""
        self.submit_fragments = [""] * 6
        self.submit_delay = 0.0
        self.served_replays = {}
        self.bot = False
        self.match = Match()
        self.mirror_sets = {}
        self.rooms = []
        self.room_requests = []

    def next_fault(self):
        with self.lock:
            return self.faults.pop(0) if self.faults else None


STATE = State()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def web(self, method, body=b""):
        headers = "".join("%s: %s\n" % (k.lower(), v) for k, v in self.headers.items())
        route, _, query = self.path.partition("?")
        entry = [method, self.path, headers, "", ""]
        with STATE.lock:
            STATE.web_log.append(entry)
            queued = STATE.web_replies.get(route)
            reply = queued.pop(0) if queued else None
        if reply is not None and reply.get("hangup"):
            # Announces a body and hangs up before it.
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0|0|0|0|0\n")
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif reply is not None:
            time.sleep(float(reply.get("delay", 0)))
            self.reply(int(reply.get("status", 200)), bytes.fromhex(reply.get("body", "")))
        elif route == "/web/rova-submit-modular-selector.php" and method == "POST":
            with STATE.lock:
                token, key, fragments, delay = STATE.login_token, STATE.submit_key, STATE.submit_fragments, STATE.submit_delay
            time.sleep(delay)
            verdict, text = parlo_web.check_submission(self.headers, body, token, key, fragments)
            with STATE.lock:
                entry[3], entry[4] = verdict, text
            self.reply(200, verdict.encode())
        elif route == "/web/rova-getreplay.php":
            score_id = urllib.parse.parse_qs(query).get("c", ["-1"])[0]
            with STATE.lock:
                replay = STATE.served_replays.get(score_id)
            if replay is None:
                self.reply(404, b"<html>no such replay</html>")
            else:
                self.reply(200, replay)
        elif route == "/web/rova-rvz2-getscores.php":
            self.reply(200, b"0|0|0|0|0\n\n\n\n\n")
        else:
            self.reply(404, b"<html>no such page</html>")

    def do_GET(self):
        self.server.pending_fault = None
        if self.path.startswith("/web/"):
            self.web("GET")
            return
        base = "https://127.0.0.1:%d" % self.server.server_port
        path = self.path
        if path == "/hello":
            self.reply(200, "hello w\xc3\xb6rld".encode("latin-1"))
        elif path == "/other":
            self.reply(200, b"other body")
        elif path == "/binary":
            self.reply(200, bytes(range(256)) * 4)
        elif path == "/missing":
            self.reply(404, b"<html>error page</html>")
        elif path == "/broken":
            self.reply(500, b"<html>server error</html>")
        elif path == "/redirect":
            self.reply(302, b"moved", [("Location", base + "/binary")])
        elif path == "/redirect-plain":
            self.reply(302, b"moved", [("Location", "http://127.0.0.1:%d/binary" % self.server.server_port)])
        elif path == "/loop":
            self.reply(302, b"again", [("Location", base + "/loop")])
        elif path == "/halfway":
            self.send_response(200)
            self.send_header("Content-Length", "10000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/slow":
            time.sleep(4)
            self.reply(200, b"late")
        elif path.startswith("/set/") and path[5:].isdigit():
            set_id = int(path[5:])
            with STATE.lock:
                STATE.agents.append(self.headers.get("User-Agent", ""))
                first = set_id not in STATE.rate_limited
                STATE.rate_limited.add(set_id)
                mirrored = STATE.mirror_sets.get(set_id)
            if mirrored is not None:
                self.reply(200, folder_zip(mirrored))
            elif set_id == 8 and first:
                self.reply(429, b"slow down")
            elif set_id == 9:
                body = make_zip(NESTED)
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif set_id == 10:
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                for _ in range(30):
                    self.wfile.write(b"s")
                    self.wfile.flush()
                    time.sleep(1)
                self.close_connection = True
            else:
                status, body = beatmap_set(set_id)
                self.reply(status, body)
        elif path[1:].isdigit():
            user_id = int(path[1:])
            if user_id == 404:
                self.reply(404, b"<html>no avatar</html>")
            else:
                self.reply(200, png(user_id))
        else:
            self.reply(200, b"?")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path.startswith("/web/"):
            self.server.pending_fault = None
            self.web("POST", body)
            return
        ids = frame_ids(body)
        is_login = ids is None and self.headers.get("rova-token") is None
        headers = "".join("%s: %s\n" % (k.lower(), v) for k, v in self.headers.items())
        with STATE.lock:
            STATE.requests.append((is_login, ids or [], headers, body))
        fault = getattr(self.server, "pending_fault", None)
        self.server.pending_fault = None

        with STATE.lock:
            if STATE.replies:
                reply = STATE.replies.pop(0)
            elif is_login:
                reply = {"frames": [[5, struct.pack("<i", STATE.login_user_id).hex()]],
                         "headers": [["plo-token", STATE.login_token]]}
            else:
                reply = {"frames": [], "headers": []}
        payload = b"".join(frame(i, bytes.fromhex(h)) for i, h in reply.get("frames", []))
        with STATE.lock:
            bot = STATE.bot
        if bot and not is_login:
            payload += bot_answers(body)
        if not is_login:
            with STATE.lock:
                payload += match_answers(STATE.match, body, STATE.login_user_id)
        if ids:
            payload += room_answers(body)
        reply_headers = [tuple(h) for h in reply.get("headers", [])]
        status = 200
        kind = fault["kind"] if fault else None
        if kind == "slow":
            time.sleep(float(fault.get("seconds", 3)))
        elif kind == "status500":
            status = 500
        elif kind == "no_token":
            reply_headers = [h for h in reply_headers if h[0].lower() != "plo-token"]
        elif kind == "truncated":
            payload += frame(24, b"\x0b\x05hello")[:-3]
        elif kind == "oversized":
            payload += struct.pack("<HBI", 24, 0, MAX_PACKET + 1) + b"\x00" * 64

        self.send_response(status)
        for name, value in reply_headers:
            self.send_header(name, value)
        if kind == "drop":
            # Announces the whole reply, sends half, and hangs up.
            self.send_header("Content-Length", str(len(payload) + 64))
            self.end_headers()
            self.wfile.write(payload[: len(payload) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, good, other):
        super().__init__(("127.0.0.1", 0), Handler)
        self.good, self.other = good, other
        self.pending_fault = None

    def get_request(self):
        sock, address = self.socket.accept()
        fault = STATE.next_fault()
        context = self.good
        if fault is not None and fault["kind"] == "wrong_cert":
            context = self.other
        elif fault is not None:
            self.pending_fault = fault
        sock.settimeout(30)
        try:
            return context.wrap_socket(sock, server_side=True), address
        except (ssl.SSLError, OSError):
            sock.close()
            raise


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def commands():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        command = json.loads(line)
        cmd = command.get("cmd")
        with STATE.lock:
            if cmd == "reply":
                STATE.replies.append(command)
                answer("OK")
            elif cmd == "login":
                STATE.login_user_id = int(command.get("user_id", 1000))
                STATE.login_token = command.get("token", STATE.login_token)
                answer("OK")
            elif cmd == "fault":
                STATE.faults.append(command)
                answer("OK")
            elif cmd == "dump":
                answer("DUMP %d" % len(STATE.requests))
                for is_login, ids, headers, body in STATE.requests:
                    answer("%d\t%s\t%s\t%s" % (is_login, ",".join(map(str, ids)), headers.encode().hex(), body.hex()))
            elif cmd == "web_reply":
                STATE.web_replies.setdefault(command["path"], []).append(command)
                answer("OK")
            elif cmd == "web_config":
                STATE.submit_key = command.get("key", "").encode()
                STATE.submit_fragments = command.get("fragments", [""] * 6)
                STATE.submit_delay = float(command.get("delay", 0))
                answer("OK")
            elif cmd == "replay":
                STATE.served_replays[str(command["id"])] = bytes.fromhex(command.get("body", ""))
                answer("OK")
            elif cmd == "bot":
                STATE.bot = bool(command.get("on", True))
                answer("OK")
            elif cmd == "room":
                STATE.rooms.append(room_record(int(command["id"]), command.get("name", ""), command.get("password", ""),
                                               command.get("players", []), int(command.get("host", 0)),
                                               int(command.get("slots", 8))))
                answer("OK")
            elif cmd == "room_requests":
                answer("ROOMS %s" % json.dumps(STATE.room_requests))
            elif cmd == "webdump":
                answer("WEB %d" % len(STATE.web_log))
                for method, path, headers, verdict, text in STATE.web_log:
                    answer("\t".join([method, path.encode().hex(), headers.encode().hex(), verdict.encode().hex(),
                                      text.encode().hex()]))
            elif cmd == "agents":
                answer("AGENTS %s" % json.dumps(STATE.agents))
            elif cmd == "match_room":
                STATE.match = match_open(command, STATE.login_user_id)
                answer("OK")
            elif cmd == "match_bot":
                if STATE.match.room is None:
                    answer("ERROR no room")
                else:
                    match_bot_act(STATE.match, command)
                    answer("OK")
            elif cmd == "mirror_set":
                STATE.mirror_sets[int(command["id"])] = command["folder"]
                answer("OK")
            elif cmd == "quit":
                answer("OK")
                os._exit(0)
            else:
                answer("ERROR unknown command")
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="parlo-certs-")
    make_certificates(folder)
    with open(os.path.join(folder, "ca.crt")) as ca, open("curl-ca-bundle.crt", "w") as bundle:
        bundle.write(ca.read())

    def context(name):
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(os.path.join(folder, name + ".crt"), os.path.join(folder, name + ".key"))
        return ctx

    server = Server(context("good"), context("other"))
    shutil.rmtree(folder, ignore_errors=True)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    answer("PORT %d" % server.server_address[1])
    commands()


if __name__ == "__main__":
    main()
