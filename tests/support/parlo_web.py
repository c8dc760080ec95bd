"""The web API half of the loopback server: leaderboards, replays and score submissions.

Submissions are checked the way a server would: the form's parts in order, the token header,
both encrypted fields decrypted with a Rijndael of this file's own (256-bit block and key, CBC),
their padding, the score text's checksum over the configured fragments, and the replay as an
LZMA-alone stream. The verdict is "ok" or "error: <reason>".
"""

import email.parser
import email.policy
import hashlib
import lzma
import base64

SBOX = [0] * 256
INV_SBOX = [0] * 256


def _make_sbox():
    # The AES S-box from its definition: the inverse in GF(2^8), then the affine map.
    def mul(a, b):
        p = 0
        while b:
            if b & 1:
                p ^= a
            a = ((a << 1) ^ 0x11B) if a & 0x80 else (a << 1)
            b >>= 1
        return p

    for x in range(256):
        inv = 0 if x == 0 else next(y for y in range(1, 256) if mul(x, y) == 1)
        s = inv
        for shift in range(1, 5):
            s ^= ((inv << shift) | (inv >> (8 - shift))) & 0xFF
        s ^= 0x63
        SBOX[x] = s
        INV_SBOX[s] = x
    return mul


MUL = _make_sbox()
SHIFTS = {4: (0, 1, 2, 3), 6: (0, 1, 2, 3), 8: (0, 1, 3, 4)}


def expand_key(key, nb):
    nk = len(key) // 4
    rounds = max(nk, nb) + 6
    words = [list(key[4 * i:4 * i + 4]) for i in range(nk)]
    rcon = 1
    for i in range(nk, nb * (rounds + 1)):
        temp = list(words[i - 1])
        if i % nk == 0:
            temp = temp[1:] + temp[:1]
            temp = [SBOX[b] for b in temp]
            temp[0] ^= rcon
            rcon = MUL(rcon, 2)
        elif nk > 6 and i % nk == 4:
            temp = [SBOX[b] for b in temp]
        words.append([a ^ b for a, b in zip(words[i - nk], temp)])
    return rounds, words


def decrypt_block(block, rounds, words, nb):
    state = [list(block[4 * c:4 * c + 4]) for c in range(nb)]

    def add(r):
        for c in range(nb):
            state[c] = [a ^ b for a, b in zip(state[c], words[r * nb + c])]

    add(rounds)
    for r in range(rounds - 1, -1, -1):
        shifted = [[0] * 4 for _ in range(nb)]
        for c in range(nb):
            for row in range(4):
                shifted[c][row] = state[(c - SHIFTS[nb][row]) % nb][row]
        state = [[INV_SBOX[b] for b in col] for col in shifted]
        add(r)
        if r != 0:
            state = [[MUL(col[0], m0) ^ MUL(col[1], m1) ^ MUL(col[2], m2) ^ MUL(col[3], m3)
                      for (m0, m1, m2, m3) in ((14, 11, 13, 9), (9, 14, 11, 13), (13, 9, 14, 11), (11, 13, 9, 14))]
                     for col in state]
    return bytes(b for col in state for b in col)


def cbc_decrypt(key, iv, data):
    """The plaintext, or None when the length or the padding is wrong."""
    if len(data) == 0 or len(data) % 32:
        return None
    rounds, words = expand_key(key, 8)
    out, previous = b"", iv
    for at in range(0, len(data), 32):
        block = data[at:at + 32]
        out += bytes(a ^ b for a, b in zip(decrypt_block(block, rounds, words, 8), previous))
        previous = block
    pad = out[-1]
    if pad < 1 or pad > 32 or out[-pad:] != bytes([pad]) * pad:
        return None
    return out[:-pad]


PART_NAMES = ["x", "ft", "st", "fs", "bmk", "c1", "pass", "rovaver", "iv", "s", "score", "score"]


def checksum(fields, client_hashes, fragments):
    # fields: the score text's fields, as the client wrote them.
    (md5, name, _, n300, n100, n50, geki, katu, miss, score, combo, perfect, grade, mods, passed, _zero, date, _end) = fields
    text = (fragments[0] + str(int(n300) + int(n100)) + fragments[1] + n50 + geki + fragments[2] + katu + miss +
            fragments[3] + md5 + combo + perfect + name + score + grade + mods + fragments[4] + passed +
            fragments[5] + "20240411" + date + client_hashes)
    return hashlib.md5(text.encode()).hexdigest()


def check_submission(headers, body, token, key, fragments):
    """(verdict, decrypted score text)."""
    if headers.get("token") != token:
        return "error: wrong token", ""
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + headers.get("Content-Type", "").encode() + b"\r\n\r\n" + body)
    if not message.is_multipart():
        return "error: not a form", ""
    parts = list(message.iter_parts())
    names = [p.get_param("name", header="content-disposition") for p in parts]
    if names != PART_NAMES:
        return "error: parts " + ",".join(str(n) for n in names), ""
    values = [p.get_payload(decode=True) for p in parts]
    if parts[11].get_filename() != "replay":
        return "error: replay file name", ""
    try:
        iv = base64.b64decode(values[8], validate=True)
        hashes = cbc_decrypt(key, iv, base64.b64decode(values[9], validate=True))
        text = cbc_decrypt(key, iv, base64.b64decode(values[10], validate=True))
    except ValueError:
        return "error: base64", ""
    if len(iv) != 32:
        return "error: iv", ""
    if hashes is None or text is None:
        return "error: padding", ""
    text = text.decode("utf-8", "replace")
    fields = text.split(":")
    if len(fields) != 18 or fields[17] != "velto":
        return "error: score text", text
    if fields[0] != values[4].decode():
        return "error: beatmap", text
    if checksum(fields, hashes.decode("utf-8", "replace"), fragments) != fields[2]:
        return "error: checksum", text
    try:
        lzma.decompress(values[11], format=lzma.FORMAT_ALONE)
    except lzma.LZMAError:
        return "error: replay", text
    return "ok", text
