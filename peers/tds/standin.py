#!/usr/bin/env python3
"""A small SQL Server stand-in for tests: speaks TDS 7.0 to 7.4 to the real FreeTDS client
on loopback and runs the statements on an SQLite database.

    standin.py --db FILE [--port N] [--user NAME:PASSWORD ...] [--database NAME ...]
               [--cache-results] [--drop-bulk-after BYTES] [--silent-on TEXT]
               [--port-file FILE]

It prints "listening on 127.0.0.1:PORT" once it accepts connections (port 0 = any free
port). Each client gets a thread. What it understands:

- login with a password check (a wrong one gets error 18456, as SQL Server answers);
- "use DB" or "use [DB]" (only databases named with --database, default "testdb" and
  "master"); "use db; UPDATE ..." is two statements, as on a server,
  "set ..." statements (accepted and ignored), begin/commit/rollback;
- "raiserror('text', severity, state)" and "print 'text'": an error, or an informational
  message for severity 10 or less; "waitfor delay 'hh:mm:ss'" waits, and is cut short by
  the client's attention;
- any other statement runs on SQLite after a light rewrite of T-SQL (TOP, NOLOCK,
  N'', 0x binary literals, getdate(), isnull, len, datalength). Result columns take
  their type from their declared type in the schema (int, smallint, tinyint, bigint,
  bit, float, real, money, smallmoney, decimal(p,s), numeric(p,s), datetime,
  smalldatetime, char/varchar(n), nchar/nvarchar(n), varbinary(n), text, ntext, image);
  expressions are typed from their values.
- --drop-bulk-after BYTES closes a connection whose writetext data passes BYTES, before
  anything of it is stored: a server lost in the middle of a transfer.
- --silent-on TEXT: a batch whose text holds TEXT gets the first bytes of a reply packet
  and then nothing more, whatever the client sends (attention included), while the
  connection stays open: a server or network path gone silent in the middle of a reply.
- --cache-results keeps the encoded reply of the last select of each text and sends it
  again from memory, so that a benchmark measures the client, not this server.
"""

import argparse
import re
import select
import socket
import struct
import sys
import threading
import time

import tokens as t
from sqlite_db import Database, SqliteError


class Attention(Exception):
    """The client asked to cancel what runs."""


class Session:
    def __init__(self, server, sock):
        self.server = server
        self.sock = sock
        self.version = 0x74
        self.database = "master"
        self.db = None
        self.pending_write = None

    # --- the connection loop ----------------------------------------------------------

    def serve(self):
        try:
            while True:
                msg = t.read_message(self.sock, self.server.drop_bulk_after)
                if msg is None:
                    return
                kind, payload = msg
                if kind == t.PRELOGIN:
                    self.prelogin()
                elif kind == t.LOGIN7:
                    if not self.login(payload):
                        return
                elif kind == t.SQL_BATCH:
                    self.batch(payload)
                elif kind == t.ATTENTION:
                    self.reply(t.done(self.version, t.DONE_ATTN))
                elif kind == t.BULK:
                    self.bulk(payload)
        except (ConnectionError, OSError):
            pass
        finally:
            if self.db:
                self.db.close()
            self.sock.close()

    def reply(self, data):
        w = t.Writer(self.sock)
        w.add(data)
        w.finish()

    def prelogin(self):
        options = [(0, bytes.fromhex("0f0007d00000")), (1, b"\x02"), (2, b"\x00"), (3, b""), (4, b"\x00")]
        head = bytearray()
        data = bytearray()
        offset = len(options) * 5 + 1
        for option, value in options:
            head += struct.pack(">BHH", option, offset + len(data), len(value))
            data += value
        self.reply(bytes(head) + b"\xff" + bytes(data))

    def login(self, p):
        version = struct.unpack("<I", p[4:8])[0] >> 24
        self.version = version if version in t.LOGINACK_VERSION else 0x74

        def field(i):
            off, length = struct.unpack("<HH", p[36 + 4 * i:40 + 4 * i])
            return p[off:off + 2 * length]

        user = field(1).decode("utf-16-le")
        password = bytes(((b ^ 0xA5) << 4 & 0xF0) | ((b ^ 0xA5) >> 4) for b in field(2)).decode("utf-16-le")
        database = field(8).decode("utf-16-le")
        v = self.version
        if self.server.users.get(user) != password:
            self.reply(t.error(v, 18456, "Login failed for user '%s'." % user, severity=14)
                       + t.done(v, t.DONE_ERROR))
            return False
        self.db = Database(self.server.db_path)
        if database and database in self.server.databases:
            self.database = database
        out = t.envchange(1, self.database, "master")
        out += t.info(v, 5701, "Changed database context to '%s'." % self.database)
        out += t.envchange(2, "us_english", "") + t.info(v, 5703, "Changed language setting to us_english.")
        out += t.envchange(7, t.COLLATION, b"") if v >= 0x71 else t.envchange(3, "cp1252", "")
        out += t.loginack(v) + t.envchange(4, "4096", "4096") + t.done(v)
        self.reply(out)
        return True

    # --- batches ----------------------------------------------------------------------

    def batch(self, p):
        if self.version >= 0x72:
            p = p[struct.unpack("<I", p[0:4])[0]:]  # ALL_HEADERS
        text = p.decode("utf-16-le", "replace")
        if self.server.silent_on and self.server.silent_on in text:
            self.go_silent()
        statements = split_batch(text)
        w = t.Writer(self.sock)
        try:
            for i, sql in enumerate(statements):
                more = t.DONE_MORE if i + 1 < len(statements) else 0
                try:
                    if not self.statement(w, sql, more):
                        break
                except (Attention, ConnectionError, OSError):
                    raise
                except Exception as e:  # a fault of this server: an error, never a dead link
                    w.add(t.error(self.version, 50000, "stand-in: %s" % e) + t.done(self.version, t.DONE_ERROR))
                    break
        except Attention:
            w.add(t.done(self.version, t.DONE_ATTN))
        if not statements:
            w.add(t.done(self.version))
        w.finish()

    def go_silent(self):
        """Half of a reply packet's header and body, then silence until the client goes."""
        header = struct.pack(">BBHHBB", t.REPLY, 0, 512, 54, 1, 0)
        self.sock.sendall(header + b"\x81\x01\x00")
        while True:
            readable, _, _ = select.select([self.sock], [], [], 1.0)
            if readable and not self.sock.recv(65536):
                raise ConnectionError("client gone")

    def statement(self, w, sql, more):
        """Runs one statement into the reply; False when the batch stops at an error."""
        v = self.version
        low = sql.strip().lower()
        m = re.match(r"(?is)use\s+(\[(?:[^\]]|\]\])*\]|\w+)\s*;?$", sql.strip())
        if m:
            name = m.group(1)
            name = name[1:-1].replace("]]", "]") if name.startswith("[") else name
            if name not in self.server.databases:
                w.add(t.error(v, 911, "Database '%s' does not exist. Make sure that the name is entered "
                                      "correctly." % name) + t.done(v, t.DONE_ERROR | more))
                return False
            w.add(t.envchange(1, name, self.database))
            w.add(t.info(v, 5701, "Changed database context to '%s'." % name))
            self.database = name
            w.add(t.done(v, more))
            return True
        if re.match(r"set\s", low):
            w.add(t.done(v, more))
            return True
        m = re.match(r"raiserror\s*\(\s*'((?:[^']|'')*)'\s*,\s*(\d+)\s*,\s*(\d+)\s*\)", sql.strip(), re.I)
        if m:
            text, severity, state = m.group(1).replace("''", "'"), int(m.group(2)), int(m.group(3))
            if severity <= 10:
                w.add(t.info(v, 50000, text, severity, state) + t.done(v, more))
                return True
            w.add(t.error(v, 50000, text, severity, state) + t.done(v, t.DONE_ERROR | more))
            return False
        m = re.match(r"print\s+'((?:[^']|'')*)'", sql.strip(), re.I)
        if m:
            w.add(t.info(v, 0, m.group(1).replace("''", "'")) + t.done(v, more))
            return True
        m = re.match(r"waitfor\s+delay\s+'(\d+):(\d+):(\d+)'", low)
        if m:
            self.wait(int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3)))
            w.add(t.done(v, more))
            return True
        if low.startswith("readtext"):
            return self.readtext(w, sql, more)
        if low.startswith("writetext"):
            return self.writetext(w, sql, more)
        if re.match(r"begin\s+tran", low):
            sql = "begin"
        elif re.match(r"commit(\s+tran\w*)?\s*$", low):
            sql = "commit"
        elif re.match(r"rollback(\s+tran\w*)?\s*$", low):
            sql = "rollback"
        return self.run_sqlite(w, rewrite(sql), more)

    def rowid_statement(self, sql, columns):
        """For a select of one table whose result has text or image columns of that table:
        the same select with the row's rowid as a last, hidden column, so that each value
        gets a text pointer naming its row."""
        if not any(c.origin and column_type(c.decltype, []).kind in ("text", "ntext", "image") for c in columns):
            return None
        m = re.match(r"(?is)\s*select\s+(.*?)\s+from\s+(\w+)(?:\s+(?:as\s+)?(\w+))?\s*((?:where|order|limit)\b.*)?$",
                     sql)
        if not m:
            return None  # a join, or more than one table
        name = m.group(3) or m.group(2)
        try:
            stmt, _ = self.db.prepare("select %s, %s.rowid from %s %s %s" % (
                m.group(1), name, m.group(2), m.group(3) or "", m.group(4) or ""))
            return stmt
        except SqliteError:
            return None

    def readtext(self, w, sql, more):
        """readtext TABLE.COLUMN 0xPOINTER OFFSET SIZE: the value (from OFFSET, SIZE bytes
        or all of it for 0) as a one-column result."""
        v = self.version
        m = re.match(r"(?is)\s*readtext\s+(\w+)\.(\w+)\s+0x([0-9a-f]{32})\s+(\d+)\s+(\d+)", sql)
        target = m and self.server.textptrs.lookup(bytes.fromhex(m.group(3)))
        if not target or (target[0].lower(), target[1].lower()) != (m.group(1).lower(), m.group(2).lower()):
            w.add(t.error(v, 7133, "NULL textptr (text, ntext, or image pointer) passed to READTEXT function.")
                  + t.done(v, t.DONE_ERROR | more))
            return False
        table, column, rowid = target
        decl = self.declared_type(table, column)
        rows = self.db.execute('select "%s" from "%s" where rowid = ?' % (column, table), (rowid,))
        value = rows[0][0] if rows else None
        ctype = column_type(decl, [value])
        data = t.to_bytes(value, ctype.kind) if value is not None else b""
        offset, size = int(m.group(4)), int(m.group(5))
        data = data[offset:offset + size] if size else data[offset:]
        out_type = t.ColumnType("image" if ctype.kind == "image" else "text")
        w.add(t.colmetadata(v, [(column, out_type, table)]))
        w.add(b"\xd1" + out_type.value(data, self.server.textptrs.pointer(table, column, rowid)))
        w.add(t.done(v, t.DONE_COUNT | more, t.CMD_SELECT, 1))
        return True

    def writetext(self, w, sql, more):
        """writetext bulk TABLE.COLUMN 0xPOINTER timestamp = 0xTS [with log]: the bytes
        follow in a bulk message."""
        v = self.version
        m = re.match(r"(?is)\s*writetext\s+bulk\s+(\w+)\.(\w+)\s+0x([0-9a-f]{32})\s+timestamp\s*=\s*0x([0-9a-f]{16})",
                     sql)
        target = m and self.server.textptrs.lookup(bytes.fromhex(m.group(3)))
        if not target:
            w.add(t.error(v, 7133, "NULL textptr (text, ntext, or image pointer) passed to WRITETEXT function.")
                  + t.done(v, t.DONE_ERROR | more))
            return False
        self.pending_write = target
        w.add(t.done(v, more))
        return True

    def bulk(self, payload):
        v = self.version
        target, self.pending_write = self.pending_write, None
        if not target or len(payload) < 4:
            self.reply(t.error(v, 4801, "Bulk data without a writetext.") + t.done(v, t.DONE_ERROR))
            return
        size = struct.unpack("<I", payload[:4])[0]
        data = payload[4:4 + size]
        table, column, rowid = target
        kind = column_type(self.declared_type(table, column), []).kind
        value = data if kind == "image" else data.decode(t.CHARSET if kind == "text" else "utf-16-le", "replace")
        try:
            self.db.execute('update "%s" set "%s" = ? where rowid = ?' % (table, column), (value, rowid))
        except SqliteError as e:
            self.reply(sqlite_error(v, str(e)) + t.done(v, t.DONE_ERROR))
            return
        self.reply(t.done(v, t.DONE_COUNT, t.CMD_UPDATE, 1))

    def declared_type(self, table, column):
        for row in self.db.execute('pragma table_info("%s")' % table):
            if row[1].lower() == column.lower():
                return row[2]
        return ""

    def attention_pending(self):
        """True when an attention packet has arrived; it is consumed."""
        readable, _, _ = select.select([self.sock], [], [], 0)
        if not readable:
            return False
        msg = t.read_message(self.sock)
        if msg is None:
            raise ConnectionError("client gone")
        return msg[0] == t.ATTENTION

    def wait(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            readable, _, _ = select.select([self.sock], [], [], min(0.05, max(0, end - time.monotonic())))
            if readable and self.attention_pending():
                raise Attention()

    def run_sqlite(self, w, sql, more):
        v = self.version
        cache = self.server.cache
        if cache is not None and (sql, v) in cache:
            encoded, count = cache[(sql, v)]
            w.add(encoded)
            w.add(t.done(v, t.DONE_COUNT | more, t.CMD_SELECT, count))
            return True
        try:
            stmt, _ = self.db.prepare(sql)
        except SqliteError as e:
            w.add(sqlite_error(v, str(e)) + t.done(v, t.DONE_ERROR | more))
            return False
        if stmt is None:
            w.add(t.done(v, more))
            return True
        try:
            columns = stmt.columns()
            with_rowid = self.rowid_statement(sql, columns)
            if with_rowid:
                stmt.close()
                stmt = with_rowid
            if not columns:
                stmt.step()
                count = self.db.changes()
                w.add(t.done(v, t.DONE_COUNT | more, command_of(sql), count))
                return True
            rows = []
            while stmt.step():
                rows.append(stmt.values())
        except SqliteError as e:
            w.add(sqlite_error(v, str(e)) + t.done(v, t.DONE_ERROR | more))
            return False
        finally:
            stmt.close()
        described = [(c.name, column_type(c.decltype, [r[i] for r in rows]), c.table or "t")
                     for i, c in enumerate(columns)]
        encoded = bytearray(t.colmetadata(v, described))
        w.add(bytes(encoded))
        for n, row in enumerate(rows):
            if n % 256 == 255 and self.attention_pending():
                raise Attention()
            pointers = [None] * len(columns)
            if with_rowid:
                rowid = row.pop()
                pointers = [self.server.textptrs.pointer(c.table, c.origin, rowid)
                            if ct.kind in ("text", "ntext", "image") and c.origin else None
                            for c, (_, ct, _) in zip(columns, described)]
            data = b"\xd1" + b"".join(ct.value(val, p) for (_, ct, _), val, p in zip(described, row, pointers))
            w.add(data)
            if cache is not None:
                encoded += data
        if cache is not None and len(encoded) < 256 << 20:
            cache[(sql, v)] = (bytes(encoded), len(rows))
        w.add(t.done(v, t.DONE_COUNT | more, t.CMD_SELECT, len(rows)))
        return True


# --- statements ---------------------------------------------------------------------

def split_batch(text):
    """The statements of a batch: a line starting with use/set/print/raiserror/waitfor
    is a statement of its own; other lines run together, split at semicolons outside
    quotes."""
    out = []
    pending = []
    for line in text.split("\n"):
        if re.match(r"\s*(use|set|print|raiserror|waitfor|readtext|writetext)\b", line, re.I):
            out += split_semicolons("\n".join(pending))
            pending = []
            # As a server does, "use db; UPDATE ..." is two statements.
            out += split_semicolons(line.strip()) if re.match(r"\s*use\b", line, re.I) else [line.strip()]
        else:
            pending.append(line)
    out += split_semicolons("\n".join(pending))
    return [s for s in out if s.strip()]


def split_semicolons(text):
    parts, current, quote = [], [], None
    for ch in text:
        if quote:
            current.append(ch)
            if ch == quote:
                quote = None
        elif ch in "'\"[":
            quote = "]" if ch == "[" else ch
            current.append(ch)
        elif ch == ";":
            parts.append("".join(current))
            current = []
        else:
            current.append(ch)
    parts.append("".join(current))
    return [p for p in parts if p.strip()]


def rewrite(sql):
    """Enough T-SQL for SQLite."""
    out = re.sub(r"(?i)\bwith\s*\(\s*nolock\s*\)|\(\s*nolock\s*\)", "", sql)
    out = re.sub(r"(?i)\bgetdate\s*\(\s*\)", "datetime('now','localtime')", out)
    out = re.sub(r"(?i)\bisnull\s*\(", "ifnull(", out)
    out = re.sub(r"(?i)\bdatalength\s*\(", "length(", out)
    out = re.sub(r"(?i)\blen\s*\(", "length(", out)
    out = re.sub(r"(?<![\w'])N'", "'", out)
    out = re.sub(r"(?<![\w'])0x([0-9a-fA-F]*)\b", r"X'\1'", out)  # a binary literal
    m = re.match(r"(?is)(\s*select\s+(?:distinct\s+)?)top\s+(\d+)\s+(.*)$", out)
    if m:
        out = "%s%s LIMIT %s" % (m.group(1), m.group(3).rstrip().rstrip(";"), m.group(2))
    return out


def command_of(sql):
    word = sql.strip().split(None, 1)[0].lower() if sql.strip() else ""
    return {"insert": t.CMD_INSERT, "delete": t.CMD_DELETE, "update": t.CMD_UPDATE}.get(word, t.CMD_OTHER)


def column_type(decltype, values):
    d = decltype.strip().lower()
    m = re.match(r"(\w+)\s*(?:\(\s*(\d+|max)\s*(?:,\s*(\d+)\s*)?\))?", d)
    name, size, scale = (m.group(1), m.group(2), m.group(3)) if m else ("", None, None)
    n = int(size) if size and size.isdigit() else None
    if name in ("int", "integer"):
        return t.ColumnType("int", 4)
    if name == "smallint":
        return t.ColumnType("int", 2)
    if name == "tinyint":
        return t.ColumnType("int", 1)
    if name == "bigint":
        return t.ColumnType("int", 8)
    if name == "bit":
        return t.ColumnType("bit")
    if name in ("float", "double"):
        return t.ColumnType("float", 8)
    if name == "real":
        return t.ColumnType("float", 4)
    if name == "money":
        return t.ColumnType("money", 8)
    if name == "smallmoney":
        return t.ColumnType("money", 4)
    if name in ("decimal", "numeric"):
        return t.ColumnType(name, precision=n or 18, scale=int(scale or 0))
    if name == "datetime":
        return t.ColumnType("datetime")
    if name == "smalldatetime":
        return t.ColumnType("smalldatetime")
    if name in ("char", "varchar"):
        return t.ColumnType("varchar", min(n or 8000, 8000)) if size != "max" else t.ColumnType("text")
    if name in ("nchar", "nvarchar"):
        return t.ColumnType("nvarchar", min(n or 4000, 4000)) if size != "max" else t.ColumnType("ntext")
    if name in ("binary", "varbinary"):
        return t.ColumnType("varbinary", min(n or 8000, 8000)) if size != "max" else t.ColumnType("image")
    if name in ("text", "ntext", "image"):
        return t.ColumnType(name)
    if name == "blob":
        return t.ColumnType("image")
    # An expression, or a column without a known type: judged by its values.
    present = [x for x in values if x is not None]
    if present and all(isinstance(x, int) for x in present):
        big = any(x > 2**31 - 1 or x < -2**31 for x in present)
        return t.ColumnType("int", 8 if big else 4)
    if present and all(isinstance(x, (int, float)) for x in present):
        return t.ColumnType("float", 8)
    if present and all(isinstance(x, bytes) for x in present):
        return t.ColumnType("image") if max(map(len, present)) > 8000 else t.ColumnType("varbinary", 8000)
    longest = max((len(t.to_bytes(x, "varchar")) for x in present), default=0)
    return t.ColumnType("text") if longest > 8000 else t.ColumnType("varchar", 8000)


def sqlite_error(version, text):
    m = re.match(r"no such table: (?:\w+\.)?(\S+)", text)
    if m:
        return t.error(version, 208, "Invalid object name '%s'." % m.group(1))
    m = re.match(r"no such column: (\S+)", text)
    if m:
        return t.error(version, 207, "Invalid column name '%s'." % m.group(1))
    m = re.match(r'near "([^"]*)": syntax error', text)
    if m:
        return t.error(version, 102, "Incorrect syntax near '%s'." % m.group(1), severity=15)
    if "UNIQUE constraint failed" in text:
        return t.error(version, 2627, "Violation of PRIMARY KEY constraint. " + text, severity=14)
    return t.error(version, 50000, text)


class TextPointers:
    """16-byte pointers that name a text or image value by its table, column and row."""

    def __init__(self):
        self._lock = threading.Lock()
        self._by_target = {}
        self._by_pointer = {}

    def pointer(self, table, column, rowid):
        key = (table, column, rowid)
        with self._lock:
            p = self._by_target.get(key)
            if p is None:
                p = struct.pack("<4sIQ", b"ktp1", len(self._by_target) + 1, rowid)
                self._by_target[key] = p
                self._by_pointer[p] = key
            return p

    def lookup(self, pointer):
        with self._lock:
            return self._by_pointer.get(pointer)


class Server:
    def __init__(self, db_path, users, databases, cache):
        self.db_path = db_path
        self.users = users
        self.databases = databases
        self.cache = {} if cache else None
        self.textptrs = TextPointers()
        self.drop_bulk_after = None
        self.silent_on = None

    def run(self, port, port_file):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", port))
        listener.listen(64)
        port = listener.getsockname()[1]
        if port_file:
            with open(port_file + ".tmp", "w") as f:
                f.write("%d\n" % port)
            import os
            os.replace(port_file + ".tmp", port_file)
        print("listening on 127.0.0.1:%d" % port, flush=True)
        while True:
            sock, _ = listener.accept()
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Session(self, sock).serve, daemon=True).start()


def end_with_parent():
    """A test that dies without stopping its stand-in takes the stand-in with it: an
    orphan would keep the test's output open, and the test runner would wait for it."""
    try:
        import ctypes
        import signal
        ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except (OSError, AttributeError):
        pass


def main():
    end_with_parent()
    ap = argparse.ArgumentParser(description="TDS stand-in backed by SQLite")
    ap.add_argument("--db", required=True)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("--user", action="append", default=[], help="NAME:PASSWORD")
    ap.add_argument("--database", action="append", default=[])
    ap.add_argument("--cache-results", action="store_true")
    ap.add_argument("--drop-bulk-after", type=int)
    ap.add_argument("--silent-on")
    a = ap.parse_args()
    users = dict(u.split(":", 1) for u in a.user) or {"sa": ""}
    databases = set(a.database or ["testdb"]) | {"master"}
    server = Server(a.db, users, databases, a.cache_results)
    server.drop_bulk_after = a.drop_bulk_after
    server.silent_on = a.silent_on
    server.run(a.port, a.port_file)


if __name__ == "__main__":
    sys.exit(main())
