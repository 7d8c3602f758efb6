#!/usr/bin/env python3
"""A listener stand-in for the AS/400 link, for tests and for developers with no AS/400:
speaks the link's frames on loopback and runs the statements on an SQLite database.

    standin.py --db FILE [--host 127.0.0.1] [--base-port N] [--ports K] [--port-file F]
               [--batch ROWS] [--full] [--fault NAME] [--cache]

It listens on K consecutive ports from N (N = 0: any free block) and prints
"listening on HOST:N ports K" once it accepts connections (and writes N to --port-file).
Every port serves both the port request (it hands out the other ports in turn, or 99999
with --full) and the framed exchanges of one session:

- "20" and "01" open the session: the "20" text says whether the link translates
  (WWW_EBCDIC=1) and whether its bytes are shifted (WWW_COMPRI=1); the shift is
  KETU_LINK_SHIFT (decimal or 0x.., default 0x2B), as for the module;
- "1001" is answered "1001";
- "02" runs a SELECT and answers its column descriptions and a first batch of --batch
  rows; "03" sends the next batch; "04" runs any other statement; an SQLite error is an
  "ERR" reply with a negative code;
- "07" runs a command: "FAULT name" arms a fault for the next statement or batch reply,
  "BATCH n" sets the batch size of the session, "ECHO text" answers text as a message,
  "PORT" answers the port the session came in on,
  anything else runs as SQL (a failure answers its message); "06" forgets the session's
  cursors;
- "13INI" stores a document into a column of a record (table, column, relative record
  number = SQLite rowid) from the "13NEX"/"13FIN" data frames that follow; "12INI" reads
  one out in data frames of the session's WWW_BUFSIZE ("01") less 20, the last marked
  "FIN"; a missing table, column or record is an "ERR" reply.

Faults (--fault for every statement and batch reply, or FAULT for the next one): split
(the reply in 3-byte segments), close (half the reply, then the socket closed), err,
frame-long (the header claims more than is sent, then the socket is closed), frame-short,
frame-negative, frame-nondigit, frame-huge, ilongi-long, ilongi-short (the reply length
two bytes short of the frame, cutting the last value), ilen-long, ilen-nondigit,
rows-lie (more rows announced than sent), rows-short (one row fewer announced than
sent), columns-bad, precision-huge (every text column described, and sent, 99999 wide), silent (no reply
ever), port-split (the port reply in two segments; with --fault only).
A text column is described as wide as its widest value, past 5,000 too; a row that
would not fit a frame is an "ERR" reply.
The document exchanges take split, close (a read: half of a frame halfway through the
document; a store: the socket closed after the request), err (an "ERR" reply), err-late
(a read: "ERR" after half of the data frames), doc-short (a read: a data frame shorter than
its sub-header), doc-errlen (an "ERR" reply whose text length lies), silent and the frame-*
header faults (on the first frame of a read, on the reply of a store).

--cache keeps the encoded replies of each SELECT text and replays them, so that a
benchmark measures the client, not this server.
"""

import argparse
import os
import random
import re
import socket
import sqlite3
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ebcdic import ANSI_TO_EBCDIC, EBCDIC_TO_ANSI  # noqa: E402


def inverse(table, preferred=None):
    """The listener's side of a module table: byte b of the result is a byte that the
    module's table turns into b: the preferred table's choice when it is one, else the
    lowest (so an apostrophe and a backtick sent as the same EBCDIC byte read as the
    apostrophe, as EBCDIC has it)."""
    out = bytearray(range(256))
    found = [False] * 256
    for a in range(256):
        b = table[a]
        if not found[b] or (preferred is not None and preferred[b] == a):
            out[b] = a
            found[b] = True
    return bytes(out)


# What the module sends, read as the listener reads EBCDIC; what the listener sends,
# written so that the module reads it back as the listener meant it.
FROM_MODULE = inverse(ANSI_TO_EBCDIC)
TO_MODULE = inverse(EBCDIC_TO_ANSI, ANSI_TO_EBCDIC)

SEPARATOR = b"\xaf"
MAX_PAYLOAD = 65989
CHAR, INTEGER, DECIMAL = 452, 496, 484


def link_shift():
    text = os.environ.get("KETU_LINK_SHIFT", "")
    try:
        value = int(text, 0) if text else 0x2B
    except ValueError:
        value = 0x2B
    return value if 0 <= value <= 255 else 0x2B


SHIFT = link_shift()
SHIFT_OUT = bytes((i + SHIFT) % 256 for i in range(256))
SHIFT_IN = bytes((i - SHIFT) % 256 for i in range(256))


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def sqlite_code(message):
    if "no such table" in message or "no such column" in message:
        return -204
    if "syntax error" in message:
        return -104
    if "UNIQUE" in message or "constraint" in message:
        return -803
    return -901


def to_sqlite(sql):
    """The AS/400 dialect the module writes, as SQLite reads it."""
    sql = re.sub(r"\s*FETCH FIRST\s+(\d+)\s+ROWS\s+only", r" LIMIT \1", sql, flags=re.I)
    sql = re.sub(r"\bRRN\s*\(\s*\w+\s*\)", "rowid", sql, flags=re.I)
    return sql


def describe(names, rows):
    """Column descriptions from the values: text, integer or decimal, and the width."""
    cols = []
    for i, name in enumerate(names):
        values = [r[i] for r in rows if r[i] is not None]
        if values and all(isinstance(v, int) for v in values):
            width = max(len(str(abs(v))) for v in values)
            cols.append((name, INTEGER, max(width, 1), 0))
        elif values and all(isinstance(v, (int, float)) for v in values):
            scale = 2
            width = max(len(str(abs(round(v * 10**scale)))) for v in values)
            cols.append((name, DECIMAL, max(width, scale + 1), scale))
        else:
            # The width of the widest value, past 5,000 too, as a long column has it.
            width = max((len(text_bytes(v)) for v in values), default=1)
            cols.append((name, CHAR, max(width, 1), 0))
    return cols


def text_bytes(v):
    if isinstance(v, bytes):
        return v
    return str(v).encode("cp1252", errors="replace")


def encode_row(cols, row):
    out = []
    for i, ((name, dbtype, precision, scale), v) in enumerate(zip(cols, row)):
        if v is None:
            out.append(SEPARATOR)
            continue
        if dbtype == INTEGER:
            text = str(v).encode()
            if name.upper() == "IDENTI":
                text = text.zfill(precision)
        elif dbtype == DECIMAL:
            n = round(v * 10**scale)
            text = ("-" if n < 0 else "").encode() + str(abs(n)).zfill(precision).encode()
        else:
            text = text_bytes(v)[:precision]
        # A value that fills its width needs no separator after it, unless an empty value
        # follows (its lone separator would read as this one's).
        full = len(text.lstrip(b"-")) >= precision
        next_empty = i + 1 < len(row) and (row[i + 1] is None or text_bytes(row[i + 1]) == b"")
        out.append(text if full and not next_empty else text + SEPARATOR)
    return b"".join(out)


class Session:
    def __init__(self, server, sock):
        self.server = server
        self.sock = sock
        self.ebcdic = None
        self.shifted = False
        self.batch = server.batch
        self.bufsize = 4096
        self.fault = None
        self.cursors = {}
        self.db = sqlite3.connect(server.db_path, isolation_level=None, check_same_thread=False)

    # --- the wire -----------------------------------------------------------------

    def to_wire(self, data):
        if self.ebcdic:
            data = data.translate(TO_MODULE)
        return data

    def send_frame(self, payload, fault=None):
        body = self.to_wire(payload)
        if self.ebcdic and self.shifted:
            body = body.translate(SHIFT_OUT)
        self.send_wire(body, fault)

    def send_document_frame(self, payload, fault=None, whole=False):
        """A frame of a document read: its sub-header (or, for an error reply, all of it)
        in EBCDIC whatever the session translates, never shifted; the data as they are."""
        cut = len(payload) if whole else 10
        self.send_wire(payload[:cut].translate(TO_MODULE) + payload[cut:], fault)

    def send_wire(self, body, fault=None):
        length = len(body) + 10
        header = b"%010d" % length
        if fault == "frame-long":
            header = b"%010d" % (length + 100)
        elif fault == "frame-short":
            header = b"%010d" % 20
        elif fault == "frame-negative":
            header = b"-000000050"
        elif fault == "frame-nondigit":
            header = b"00000abcde"
        elif fault == "frame-huge":
            header = b"9999999999"
        frame = self.to_wire(header) + body
        if fault == "split":
            for i in range(0, len(frame), 3):
                self.sock.sendall(frame[i : i + 3])
                time.sleep(0.0005)
        elif fault in ("close", "frame-long"):
            self.sock.sendall(frame[: max(len(frame) // 2, 11)] if fault == "close" else frame)
            time.sleep(0.05)
            raise ConnectionError("closed on purpose")
        else:
            self.sock.sendall(frame)

    def read_frame(self, first):
        header = first + (recv_exact(self.sock, 9) or b"")
        if len(header) < 10:
            return None
        if self.ebcdic is None:
            self.ebcdic = header[0] == 0xF0
        if self.ebcdic:
            header = header.translate(FROM_MODULE)
        length = int(header)
        body = recv_exact(self.sock, length - 10) if length > 10 else b""
        if body is None:
            return None
        if self.ebcdic:
            if self.shifted:
                body = body.translate(SHIFT_IN)
            body = body.translate(FROM_MODULE)
        return body.rstrip(b"\0")

    def read_document_frame(self):
        """A data frame of a document being stored: its sub-header as text, its bytes raw."""
        header = recv_exact(self.sock, 10)
        if header is None:
            return None
        if self.ebcdic:
            header = header.translate(FROM_MODULE)
        body = recv_exact(self.sock, int(header) - 10)
        if body is None:
            return None
        sub = body[:10].translate(FROM_MODULE) if self.ebcdic else body[:10]
        return sub + body[10:]

    # --- the exchanges --------------------------------------------------------------

    def serve(self):
        try:
            while True:
                first = self.sock.recv(1)
                if not first:
                    return
                if first == b"\xf9":  # the port request, "97" in EBCDIC
                    rest = recv_exact(self.sock, 6)
                    if rest is None:
                        return
                    self.answer_port()
                    return
                msg = self.read_frame(first)
                if msg is None:
                    return
                self.answer(msg)
        except (ConnectionError, OSError):
            return
        finally:
            self.sock.close()
            self.db.close()

    def answer_port(self):
        port = 99999 if self.server.full else self.server.next_port()
        reply = ("97%05d" % port).encode().translate(ANSI_TO_EBCDIC)
        if self.server.fault == "port-split":
            for b in reply:
                self.sock.sendall(bytes([b]))
                time.sleep(0.01)
        else:
            self.sock.sendall(reply)

    def answer(self, msg):
        code = msg[:2]
        if msg[:4] == b"1001":
            self.send_frame(b"1001")
        elif code == b"20":
            text = msg[10:].decode("cp1252")
            ebcdic = re.search(r"WWW_EBCDIC=(-?\d+)", text)
            compri = re.search(r"WWW_COMPRI=(-?\d*)", text)
            self.ebcdic = bool(ebcdic and int(ebcdic.group(1)) == 1)
            # The module shifts from its reply to "20" on.
            self.shifted = bool(compri and compri.group(1) and int(compri.group(1)) == 1)
            self.send_frame(b"20" + msg[2:5] + b"OK")
        elif code == b"01":
            if msg[5:10].isdigit():
                self.bufsize = int(msg[5:10])
            self.send_frame(b"01" + msg[2:5] + b"OK")
        elif msg[:5] == b"13INI":
            self.store_document(msg)
        elif msg[:5] == b"12INI":
            self.read_document(msg)
        elif code in (b"02", b"04"):
            self.statement(msg)
        elif code == b"03":
            self.next_batch(msg)
        elif code == b"07":
            self.command(msg[7:].decode("cp1252"))
        elif code == b"06":
            self.cursors.clear()
            self.send_frame(b"06" + b"0")
        else:
            self.send_frame(b"99ERR")

    def take_fault(self):
        fault = self.fault or self.server.fault
        self.fault = None
        if fault == "silent":
            while self.sock.recv(65536):
                pass
            raise ConnectionError("silent")
        return fault

    def error_reply(self, head, code, text, fault):
        body = b"ERR" + (b"-%05d" % abs(code)) + text.encode("cp1252", errors="replace")
        self.send_frame(self.with_length(head, body), fault)

    @staticmethod
    def with_length(head, body, ilongi=None):
        total = len(head) + 5 + len(body)
        return head + (b"%05d" % (total if ilongi is None else ilongi)) + body

    def statement(self, msg):
        head = msg[:8]
        cursor = int(msg[5:8])
        sql = msg[13:].decode("cp1252")
        fault = self.take_fault()
        if fault == "err":
            return self.error_reply(head, -204, "SQL0204 tabla no encontrada (fallo provocado)", None)
        cached = self.server.cache.get(sql) if msg[:2] == b"02" else None
        if cached is None:
            try:
                cur = self.db.execute(to_sqlite(sql))
                rows = cur.fetchall() if cur.description else []
            except sqlite3.Error as e:
                return self.error_reply(head, sqlite_code(str(e)), str(e), fault)
            if msg[:2] == b"04" or not cur.description:
                return self.send_frame(self.with_length(head, b"   OK"), fault)
            names = [d[0] for d in cur.description]
            cols = describe(names, rows)
            if fault == "precision-huge":
                cols = [(n, t, 99999 if t == CHAR else p, sc) for n, t, p, sc in cols]
            encoded = [encode_row(cols, r) for r in rows]
            replies = self.build_replies(head, cols, encoded, fault)
            if replies is None:
                return self.error_reply(head, -101, "fila mayor que una trama", fault)
            if self.server.caching and fault is None:
                self.server.cache[sql] = replies
        else:
            replies = cached
        self.cursors[cursor] = (head, replies, 1)
        self.send_frame(replies[0], fault)

    def build_replies(self, head, cols, encoded, fault):
        block = "".join("%s-%d-%d-%d!" % (n, t, p, s) for n, t, p, s in cols).encode("cp1252", errors="replace")
        if fault == "columns-bad":
            block = b"NOMBRE-x-y-z!"
        room = MAX_PAYLOAD - len(block) - 64
        if any(len(r) >= room for r in encoded):
            return None
        batches = []
        i = 0
        while True:
            rows, size = [], 0
            while i < len(encoded) and len(rows) < self.batch and size + len(encoded[i]) < room:
                rows.append(encoded[i])
                size += len(encoded[i])
                i += 1
            batches.append((rows, 1 if i >= len(encoded) else 0))
            if i >= len(encoded):
                break
        replies = []
        for n, (rows, last) in enumerate(batches):
            count = len(rows) + (5 if fault == "rows-lie" else -1 if fault == "rows-short" else 0)
            if n == 0:
                ilen = b"%05d" % (len(block) + 1)
                if fault == "ilen-long":
                    ilen = b"60000"
                elif fault == "ilen-nondigit":
                    ilen = b"ab123"
                body = b"   " + ilen + block + b" " + (b"%05d" % count) + (b"%d" % last) + b"".join(rows)
            else:
                body = (b"%05d" % count) + (b"%d" % last) + b"".join(rows)
                head = b"03" + head[2:]
            total = len(head) + 5 + len(body)
            ilongi = {"ilongi-long": 99999, "ilongi-short": total - 2}.get(fault, total)
            replies.append(self.with_length(head, body, ilongi))
        return replies

    def next_batch(self, msg):
        cursor = int(msg[5:8])
        fault = self.take_fault()
        head, replies, at = self.cursors.get(cursor, (msg[:8], [], 0))
        if fault == "err":
            return self.error_reply(msg[:8], -501, "SQL0501 cursor no abierto (fallo provocado)", None)
        if at >= len(replies):
            return self.send_frame(self.with_length(msg[:8], b"000001"), fault)
        self.cursors[cursor] = (head, replies, at + 1)
        reply = replies[at]
        if fault in ("rows-lie", "rows-short"):
            count = int(reply[13:18]) + (5 if fault == "rows-lie" else -1)
            reply = reply[:13] + b"%05d" % max(count, 0) + reply[18:]
        elif fault == "ilongi-long":
            reply = reply[:8] + b"99999" + reply[13:]
        elif fault == "ilongi-short":
            reply = reply[:8] + b"%05d" % (int(reply[8:13]) - 2) + reply[13:]
        self.send_frame(reply, fault)

    # --- documents ------------------------------------------------------------------

    @staticmethod
    def document_names(msg):
        """Table, column and relative record number of a "12INI"/"13INI" request."""
        if len(msg) != 98 or msg[5:10] != b"00088":
            return None
        table, column, rrn = (msg[a:b].decode("cp1252").strip() for a, b in ((10, 52), (52, 82), (82, 98)))
        ident = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$")
        if not ident.match(table) or not ident.match(column) or not rrn.isdigit():
            return None
        return table.split(".")[-1], column, int(rrn)

    def document_error(self, code, text, fault, reading):
        data = text.encode("cp1252", errors="replace")
        length = len(data) + (50 if fault == "doc-errlen" else 0)
        payload = (b"12" if reading else b"13") + b"ERR" + b"%05d" % length + b"-%05d" % abs(code) + data
        if reading:
            self.send_document_frame(payload, fault, whole=True)
        else:
            self.send_frame(payload, fault)

    def store_document(self, msg):
        names = self.document_names(msg)
        fault = self.take_fault()
        if fault == "close":
            raise ConnectionError("closed on purpose")
        data, broken = [], None
        while True:
            frame = self.read_document_frame()
            if frame is None:
                return
            code, count = frame[:5], frame[5:10]
            if code not in (b"13NEX", b"13FIN") or not count.isdigit() or len(frame) != int(count) + 20:
                broken = broken or "trama de documento mal formada [%r]" % frame[:10]
            else:
                data.append(frame[10 : 10 + int(count)])
            if code != b"13NEX":
                break
        document = b"".join(data)
        if fault == "err":
            return self.document_error(-901, "CPF9898 documento rechazado (fallo provocado)", None, False)
        if fault == "doc-errlen":
            return self.document_error(-901, "CPF9898 longitud falsa", fault, False)
        if broken or names is None:
            return self.document_error(-901, broken or "peticion de documento no valida", None, False)
        if len(document) > 14500000:
            return self.document_error(-901, "documento de %d bytes, maximo 14500000" % len(document), None, False)
        table, column, rrn = names
        try:
            cur = self.db.execute('UPDATE "%s" SET "%s" = ? WHERE rowid = ?' % (table, column), (document, rrn))
        except sqlite3.Error as e:
            return self.document_error(sqlite_code(str(e)), str(e), None, False)
        if cur.rowcount == 0:
            return self.document_error(-100, "registro %d no encontrado" % rrn, None, False)
        self.send_frame(b"13FIN" + b"%010d" % len(document), fault)

    def read_document(self, msg):
        names = self.document_names(msg)
        fault = self.take_fault()
        if fault == "err" or names is None:
            return self.document_error(-17, "CPF9898 documento no disponible (fallo provocado)"
                                       if names else "peticion de documento no valida", None, True)
        if fault == "doc-errlen":
            return self.document_error(-17, "CPF9898 longitud falsa", fault, True)
        table, column, rrn = names
        try:
            row = self.db.execute('SELECT "%s" FROM "%s" WHERE rowid = ?' % (column, table), (rrn,)).fetchone()
        except sqlite3.Error as e:
            return self.document_error(sqlite_code(str(e)), str(e), None, True)
        if row is None:
            return self.document_error(-100, "registro %d no encontrado" % rrn, None, True)
        document = row[0] if isinstance(row[0], bytes) else text_bytes(row[0] if row[0] is not None else b"")
        chunk = max(min(self.bufsize, 10 + MAX_PAYLOAD) - 20, 1)  # a frame of at most 65,999 bytes
        pieces = [document[i : i + chunk] for i in range(0, len(document), chunk)] or [b""]
        for n, piece in enumerate(pieces):
            last = n == len(pieces) - 1
            payload = b"12" + (b"FIN" if last else b"NEX") + b"%05d" % len(piece) + piece
            if fault == "doc-short" and n == len(pieces) // 2:
                return self.send_document_frame(b"12NEX", None)
            if fault == "err-late" and n == len(pieces) // 2 and n > 0:
                return self.document_error(-17, "CPF9898 lectura interrumpida (fallo provocado)", None, True)
            if fault == "close" and n == len(pieces) // 2:
                # Halfway through the document: half a frame, then the socket closed.
                frame = self.to_wire(b"%010d" % (len(payload) + 10)) + payload[:10].translate(TO_MODULE) + payload[10:]
                self.sock.sendall(frame[: max(len(frame) // 2, 11)])
                time.sleep(0.05)
                raise ConnectionError("closed on purpose")
            header_fault = fault if n == 0 and fault and fault.startswith("frame-") else None
            self.send_document_frame(payload, "split" if fault == "split" else header_fault)
            if fault in ("frame-long", "frame-short", "frame-negative", "frame-nondigit", "frame-huge"):
                return

    def command(self, text):
        words = text.split(None, 1)
        verb = words[0].upper() if words else ""
        arg = words[1] if len(words) > 1 else ""
        status, out = b"0", ""
        if verb == "FAULT":
            self.fault = arg.strip() or None
        elif verb == "BATCH":
            self.batch = max(int(arg), 1)
        elif verb == "ECHO":
            status, out = b"1", arg
        elif verb == "PORT":
            status, out = b"1", str(self.sock.getsockname()[1])
        else:
            try:
                self.db.execute(to_sqlite(text))
            except sqlite3.Error as e:
                status, out = b"1", str(e)
        data = out.encode("cp1252", errors="replace")
        self.send_frame(b"07" + status + (b"%06d" % len(data)) + data)


class Server:
    def __init__(self, args):
        self.db_path = args.db
        self.batch = args.batch
        self.full = args.full
        self.fault = args.fault
        self.caching = args.cache
        self.cache = {}
        self.lock = threading.Lock()
        self.listeners = self.bind(args.host, args.base_port, args.ports)
        self.base = self.listeners[0].getsockname()[1]
        self.ports = [s.getsockname()[1] for s in self.listeners]
        self.turn = 0

    @staticmethod
    def bind(host, base, count):
        for _ in range(200):
            start = base or random.randint(20000, 49000 - count)  # below the test clusters' ports
            socks = []
            try:
                for port in range(start, start + count):
                    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                    socks.append(s)
                    s.bind((host, port))
                    s.listen(64)
                return socks
            except OSError:
                for s in socks:
                    s.close()
                if base:
                    raise
        raise OSError("no free block of ports")

    def next_port(self):
        with self.lock:
            others = self.ports[1:] or self.ports
            port = others[self.turn % len(others)]
            self.turn += 1
            return port

    def accept_loop(self, listener):
        while True:
            sock, _ = listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Session(self, sock).serve, daemon=True).start()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--db", required=True)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--base-port", type=int, default=0)
    ap.add_argument("--ports", type=int, default=4)
    ap.add_argument("--port-file")
    ap.add_argument("--batch", type=int, default=100)
    ap.add_argument("--full", action="store_true")
    ap.add_argument("--fault")
    ap.add_argument("--cache", action="store_true")
    args = ap.parse_args()
    server = Server(args)
    for listener in server.listeners:
        threading.Thread(target=server.accept_loop, args=(listener,), daemon=True).start()
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write("%d\n" % server.base)
        os.rename(args.port_file + ".tmp", args.port_file)
    print("listening on %s:%d ports %d" % (args.host, server.base, args.ports), flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
