"""The stand-in's database: SQLite through its C library, so that every result column
carries the type it was declared with (the Python module hides declared types).

Only what the server needs: open, prepare one statement at a time (with the rest of the
text returned), step, read typed values, declared types, changes, errors.
"""

import ctypes
import ctypes.util

_lib = ctypes.CDLL(ctypes.util.find_library("sqlite3") or "libsqlite3.so.0")

SQLITE_OK = 0
SQLITE_ROW = 100
SQLITE_DONE = 101
SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL = 1, 2, 3, 4, 5
_TRANSIENT = ctypes.c_void_p(-1)

_db_p = ctypes.c_void_p
_stmt_p = ctypes.c_void_p

_lib.sqlite3_open_v2.argtypes = [ctypes.c_char_p, ctypes.POINTER(_db_p), ctypes.c_int, ctypes.c_char_p]
_lib.sqlite3_close_v2.argtypes = [_db_p]
_lib.sqlite3_errmsg.argtypes = [_db_p]
_lib.sqlite3_errmsg.restype = ctypes.c_char_p
_lib.sqlite3_prepare_v2.argtypes = [_db_p, ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(_stmt_p),
                                    ctypes.POINTER(ctypes.c_char_p)]
_lib.sqlite3_step.argtypes = [_stmt_p]
_lib.sqlite3_finalize.argtypes = [_stmt_p]
_lib.sqlite3_column_count.argtypes = [_stmt_p]
_lib.sqlite3_column_name.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_name.restype = ctypes.c_char_p
_lib.sqlite3_column_decltype.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_decltype.restype = ctypes.c_char_p
_lib.sqlite3_column_table_name.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_table_name.restype = ctypes.c_char_p
_lib.sqlite3_column_origin_name.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_origin_name.restype = ctypes.c_char_p
_lib.sqlite3_column_type.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_int64.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_int64.restype = ctypes.c_int64
_lib.sqlite3_column_double.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_double.restype = ctypes.c_double
_lib.sqlite3_column_blob.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_blob.restype = ctypes.c_void_p
_lib.sqlite3_column_text.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_column_text.restype = ctypes.c_void_p
_lib.sqlite3_column_bytes.argtypes = [_stmt_p, ctypes.c_int]
_lib.sqlite3_changes.argtypes = [_db_p]
_lib.sqlite3_busy_timeout.argtypes = [_db_p, ctypes.c_int]
_lib.sqlite3_bind_blob.argtypes = [_stmt_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
_lib.sqlite3_bind_int64.argtypes = [_stmt_p, ctypes.c_int, ctypes.c_int64]
_lib.sqlite3_bind_text.argtypes = [_stmt_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]


class SqliteError(Exception):
    pass


class Column:
    def __init__(self, name, decltype, table, origin):
        self.name = name
        self.decltype = decltype  # "" for an expression
        self.table = table  # the table and column it comes from, "" for an expression
        self.origin = origin


class Statement:
    """One prepared statement; iterate rows with step()/values()."""

    def __init__(self, db, handle):
        self._db = db
        self._h = handle

    def columns(self):
        n = _lib.sqlite3_column_count(self._h)
        out = []
        for i in range(n):
            name = (_lib.sqlite3_column_name(self._h, i) or b"").decode("utf-8", "replace")
            decl = (_lib.sqlite3_column_decltype(self._h, i) or b"").decode("ascii", "replace")
            table = (_lib.sqlite3_column_table_name(self._h, i) or b"").decode("utf-8", "replace")
            origin = (_lib.sqlite3_column_origin_name(self._h, i) or b"").decode("utf-8", "replace")
            out.append(Column(name, decl, table, origin))
        return out

    def step(self):
        rc = _lib.sqlite3_step(self._h)
        if rc == SQLITE_ROW:
            return True
        if rc == SQLITE_DONE:
            return False
        raise SqliteError(self._db.errmsg())

    def values(self):
        n = _lib.sqlite3_column_count(self._h)
        out = []
        for i in range(n):
            t = _lib.sqlite3_column_type(self._h, i)
            if t == SQLITE_NULL:
                out.append(None)
            elif t == SQLITE_INTEGER:
                out.append(_lib.sqlite3_column_int64(self._h, i))
            elif t == SQLITE_FLOAT:
                out.append(_lib.sqlite3_column_double(self._h, i))
            elif t == SQLITE_BLOB:
                p = _lib.sqlite3_column_blob(self._h, i)
                size = _lib.sqlite3_column_bytes(self._h, i)
                out.append(ctypes.string_at(p, size) if size else b"")
            else:
                p = _lib.sqlite3_column_text(self._h, i)
                size = _lib.sqlite3_column_bytes(self._h, i)
                out.append(ctypes.string_at(p, size).decode("utf-8", "surrogateescape") if size else "")
        return out

    def bind(self, index, value):
        if isinstance(value, bytes):
            rc = _lib.sqlite3_bind_blob(self._h, index, value, len(value), _TRANSIENT)
        elif isinstance(value, int):
            rc = _lib.sqlite3_bind_int64(self._h, index, value)
        else:
            raw = str(value).encode("utf-8", "surrogateescape")
            rc = _lib.sqlite3_bind_text(self._h, index, raw, len(raw), _TRANSIENT)
        if rc != SQLITE_OK:
            raise SqliteError(self._db.errmsg())

    def close(self):
        if self._h:
            _lib.sqlite3_finalize(self._h)
            self._h = None


class Database:
    def __init__(self, path):
        self._h = _db_p()
        # SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX
        rc = _lib.sqlite3_open_v2(path.encode(), ctypes.byref(self._h), 0x2 | 0x4 | 0x10000, None)
        if rc != SQLITE_OK:
            raise SqliteError("cannot open %s" % path)
        _lib.sqlite3_busy_timeout(self._h, 5000)

    def errmsg(self):
        return (_lib.sqlite3_errmsg(self._h) or b"").decode("utf-8", "replace")

    def prepare(self, sql):
        """Prepares the first statement of sql: (Statement or None for blank text, rest)."""
        raw = sql.encode("utf-8", "surrogateescape")
        buf = ctypes.create_string_buffer(raw)
        handle = _stmt_p()
        tail = ctypes.c_char_p()
        rc = _lib.sqlite3_prepare_v2(self._h, buf, len(raw) + 1, ctypes.byref(handle), ctypes.byref(tail))
        if rc != SQLITE_OK:
            raise SqliteError(self.errmsg())
        consumed = 0
        if tail.value is not None:
            consumed = ctypes.cast(tail, ctypes.c_void_p).value - ctypes.cast(buf, ctypes.c_void_p).value
        rest = raw[consumed:].decode("utf-8", "surrogateescape")
        return (Statement(self, handle) if handle.value else None), rest

    def changes(self):
        return _lib.sqlite3_changes(self._h)

    def execute(self, sql, params=()):
        """Runs a statement to its end; returns its rows."""
        stmt, _ = self.prepare(sql)
        if stmt is None:
            return []
        try:
            for i, v in enumerate(params, 1):
                stmt.bind(i, v)
            rows = []
            while stmt.step():
                rows.append(stmt.values())
            return rows
        finally:
            stmt.close()

    def close(self):
        if self._h:
            _lib.sqlite3_close_v2(self._h)
            self._h = None
