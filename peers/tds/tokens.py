"""TDS 7.x packets and tokens, as a server writes them.

Multi-byte fields are little-endian unless a comment says big-endian. A session knows its
protocol version (0x70 to 0x74): a few field sizes depend on it.
"""

import datetime
import decimal
import struct

PACKET_SIZE = 4096
HEADER = 8

# Packet types
SQL_BATCH, ATTENTION, BULK, LOGIN7, PRELOGIN, REPLY = 0x01, 0x06, 0x07, 0x10, 0x12, 0x04

# DONE status bits
DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x10, 0x20
CMD_SELECT, CMD_INSERT, CMD_DELETE, CMD_UPDATE, CMD_OTHER = 0xC1, 0xC3, 0xC4, 0xC5, 0x00

# Latin1_General_CI_AS: the server speaks Windows-1252 in its single-byte columns.
COLLATION = bytes.fromhex("0904d00034")
CHARSET = "cp1252"

SERVER_NAME = "STANDIN"


def b_varchar(text):
    raw = text.encode("utf-16-le")
    return bytes([len(raw) // 2]) + raw


def us_varchar(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<H", len(raw) // 2) + raw


class Writer:
    """A reply message: tokens are added, and full packets leave as soon as they fill."""

    def __init__(self, sock):
        self.sock = sock
        self.buf = bytearray()

    def add(self, data):
        self.buf += data
        room = PACKET_SIZE - HEADER
        while len(self.buf) > room:
            self._send(bytes(self.buf[:room]), last=False)
            del self.buf[:room]

    def finish(self):
        self._send(bytes(self.buf), last=True)
        self.buf = bytearray()

    def _send(self, payload, last):
        # type, status, length (big-endian), spid (big-endian), packet id, window
        header = struct.pack(">BBHHBB", REPLY, 1 if last else 0, len(payload) + HEADER, 54, 1, 0)
        self.sock.sendall(header + payload)


def read_message(sock, bulk_limit=None):
    """One client message, reassembled from its packets: (type, payload), or None at EOF.
    With bulk_limit, a bulk message that grows past it ends the connection there, as a
    server that goes away in the middle of a transfer."""
    payload = bytearray()
    kind = None
    while True:
        header = _read_exact(sock, HEADER)
        if header is None:
            return None
        kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
        body = _read_exact(sock, length - HEADER)
        if body is None:
            return None
        payload += body
        if bulk_limit is not None and kind == BULK and len(payload) > bulk_limit:
            return None
        if status & 0x01:
            return kind, bytes(payload)


def _read_exact(sock, n):
    out = bytearray()
    while len(out) < n:
        chunk = sock.recv(n - len(out))
        if not chunk:
            return None
        out += chunk
    return bytes(out)


# --- tokens ---------------------------------------------------------------------------

def envchange(kind, new, old):
    if kind == 7:  # collation: byte-counted binary values
        body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    else:
        body = bytes([kind]) + b_varchar(new) + b_varchar(old)
    return b"\xe3" + struct.pack("<H", len(body)) + body


def message(token, version, number, state, severity, text, line=1):
    body = struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar(SERVER_NAME) + b_varchar("")
    body += struct.pack("<H", line) if version < 0x72 else struct.pack("<I", line)
    return bytes([token]) + struct.pack("<H", len(body)) + body


def info(version, number, text, severity=0, state=1):
    return message(0xAB, version, number, state, severity, text)


def error(version, number, text, severity=16, state=1):
    return message(0xAA, version, number, state, severity, text)


LOGINACK_VERSION = {0x70: b"\x07\x00\x00\x00", 0x71: b"\x07\x01\x00\x00", 0x72: b"\x72\x09\x00\x02",
                    0x73: b"\x73\x0b\x00\x03", 0x74: b"\x74\x00\x00\x04"}


def loginack(version):
    body = b"\x01" + LOGINACK_VERSION[version] + b_varchar("Microsoft SQL Server") + b"\x0a\x00\x00\x00"
    return b"\xad" + struct.pack("<H", len(body)) + body


def done(version, status=0, curcmd=CMD_OTHER, count=0):
    fmt = "<HHI" if version < 0x72 else "<HHQ"
    return b"\xfd" + struct.pack(fmt, status, curcmd, count)


# --- column types ---------------------------------------------------------------------

class ColumnType:
    """How one result column is described and how its values are written."""

    def __init__(self, kind, size=0, precision=0, scale=0):
        self.kind = kind  # int bit float money decimal numeric datetime smalldatetime
        #                   varchar nvarchar varbinary text ntext image
        self.size = size
        self.precision = precision
        self.scale = scale

    def type_info(self, version, table):
        k = self.kind
        if k == "int":
            return bytes([0x26, self.size])
        if k == "bit":
            return b"\x68\x01"
        if k == "float":
            return bytes([0x6D, self.size])
        if k == "money":
            return bytes([0x6E, self.size])
        if k in ("decimal", "numeric"):
            return bytes([0x6A if k == "decimal" else 0x6C, decimal_size(self.precision), self.precision,
                          self.scale])
        if k == "datetime":
            return b"\x6f\x08"
        if k == "smalldatetime":
            return b"\x6f\x04"
        if k == "varchar":
            return b"\xa7" + struct.pack("<H", self.size) + (COLLATION if version >= 0x71 else b"")
        if k == "nvarchar":
            return b"\xe7" + struct.pack("<H", self.size * 2) + (COLLATION if version >= 0x71 else b"")
        if k == "varbinary":
            return b"\xa5" + struct.pack("<H", self.size)
        if k in ("text", "ntext", "image"):
            code = {"text": 0x23, "ntext": 0x63, "image": 0x22}[k]
            out = bytes([code]) + struct.pack("<I", 0x7FFFFFFF)
            if k != "image" and version >= 0x71:
                out += COLLATION
            if version < 0x72:
                out += us_varchar(table)
            else:
                out += b"\x01" + us_varchar(table)
            return out
        raise ValueError(k)

    def value(self, v, textptr=None):
        k = self.kind
        if k in ("text", "ntext", "image"):
            if v is None:
                return b"\x00"
            data = to_bytes(v, k)
            return b"\x10" + (textptr or b"\x00" * 16) + b"\x00" * 8 + struct.pack("<I", len(data)) + data
        if k in ("varchar", "nvarchar", "varbinary"):
            if v is None:
                return b"\xff\xff"
            data = to_bytes(v, k)
            return struct.pack("<H", len(data)) + data
        if v is None:
            return b"\x00"
        if k == "int":
            fmt = {1: "<B", 2: "<h", 4: "<i", 8: "<q"}[self.size]
            return bytes([self.size]) + struct.pack(fmt, int(float(v)))
        if k == "bit":
            return b"\x01" + (b"\x01" if int(float(v)) else b"\x00")
        if k == "float":
            return bytes([self.size]) + struct.pack("<d" if self.size == 8 else "<f", float(v))
        if k == "money":
            units = int((decimal.Decimal(str(v)) * 10000).to_integral_value(decimal.ROUND_HALF_EVEN))
            if self.size == 4:
                return b"\x04" + struct.pack("<i", units)
            return b"\x08" + struct.pack("<iI", units >> 32, units & 0xFFFFFFFF)
        if k in ("decimal", "numeric"):
            d = decimal.Decimal(str(v))
            units = int((d * (decimal.Decimal(10) ** self.scale)).to_integral_value(decimal.ROUND_HALF_EVEN))
            size = decimal_size(self.precision)
            return bytes([size, 0 if units < 0 else 1]) + abs(units).to_bytes(size - 1, "little")
        if k == "datetime":
            t = parse_datetime(v)
            days = (t.date() - datetime.date(1900, 1, 1)).days
            ms = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.microsecond // 1000
            return b"\x08" + struct.pack("<iI", days, (ms * 300 + 500) // 1000)
        if k == "smalldatetime":
            t = parse_datetime(v)
            days = (t.date() - datetime.date(1900, 1, 1)).days
            return b"\x04" + struct.pack("<HH", days, t.hour * 60 + t.minute)
        raise ValueError(k)


def decimal_size(precision):
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


def to_bytes(v, kind):
    if isinstance(v, bytes):
        return v
    text = v if isinstance(v, str) else format_number(v)
    if kind in ("nvarchar", "ntext"):
        return text.encode("utf-16-le", "surrogatepass")
    return text.encode(CHARSET, "replace")


def format_number(v):
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


def parse_datetime(v):
    text = str(v).strip().replace("T", " ")
    for fmt in ("%Y-%m-%d %H:%M:%S.%f", "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d"):
        try:
            return datetime.datetime.strptime(text, fmt)
        except ValueError:
            pass
    raise ValueError("not a date: %r" % v)


def colmetadata(version, columns):
    """columns: [(name, ColumnType, table)]"""
    out = bytearray(b"\x81" + struct.pack("<H", len(columns)))
    for name, ctype, table in columns:
        out += struct.pack("<H", 0) if version < 0x72 else struct.pack("<I", 0)
        out += struct.pack("<H", 0x0009)  # nullable, updatable
        out += ctype.type_info(version, table)
        out += b_varchar(name)
    return bytes(out)
