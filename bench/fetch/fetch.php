<?php
// One measurement of the fetch benchmark: read every row of the benchmark table through
// one implementation and print one line of JSON.
//
//   php -n -d extension=ketu.so -d extension=odbc -d extension=pdo -d extension=pdo_odbc \
//       bench/fetch/fetch.php IMPL DSN
//
// IMPL is ketu (daxdb_exec + daxdb_fetch), oracle (the same calls with the Oracle product
// on its call layer), odbc (ext/odbc: odbc_exec + odbc_fetch_array) or pdo (PDO_ODBC:
// query + fetch(PDO::FETCH_ASSOC)). For ketu and oracle the connection is the one the
// module made at start-up (from WWW_DSN, or WWW_TNS); DSN is then only used for the report. Only the
// query and the read loop are timed, so connecting costs no implementation anything.
// Every value is touched (its length summed) so no implementation can skip a column.

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM t';

function status_kb(string $field): int {
    $status = file_get_contents('/proc/self/status');
    if (!preg_match('/^' . $field . ':\s+(\d+)\s+kB/m', $status, $m)) {
        throw new RuntimeException("no $field in /proc/self/status");
    }
    return (int)$m[1];
}

function fail(string $message): never {
    fwrite(STDERR, "fetch.php: $message\n");
    exit(1);
}

// Each reader returns [rows, bytes, ns of the query + read loop, ns of the query alone].

function read_ketu(): array {
    $s = daxdb_sesion();
    if ($s === '' || (int)$s <= 0) fail("daxdb_sesion returned '$s'");
    $t0 = hrtime(true);
    $c = daxdb_exec($s, '0', SQL);
    $tq = hrtime(true);
    if ($GLOBALS['daxrc'] !== 0) fail("daxdb_exec: rc={$GLOBALS['daxrc']} {$GLOBALS['daxtxt']}");
    $rows = 0;
    $bytes = 0;
    $row = [];
    while (($code = daxdb_fetch($c, $row)) === '') {
        ++$rows;
        foreach ($row as $v) $bytes += strlen($v);
    }
    $t1 = hrtime(true);
    if ($code !== '10') fail("daxdb_fetch returned '$code'");
    daxdb_end($s);
    return [$rows, $bytes, $t1 - $t0, $tq - $t0];
}

function read_odbc(string $dsn): array {
    $conn = odbc_connect($dsn, '', '');
    if (!$conn) fail('odbc_connect: ' . odbc_errormsg());
    $t0 = hrtime(true);
    $res = odbc_exec($conn, SQL);
    $tq = hrtime(true);
    if (!$res) fail('odbc_exec: ' . odbc_errormsg($conn));
    $rows = 0;
    $bytes = 0;
    while (($row = odbc_fetch_array($res)) !== false) {
        ++$rows;
        foreach ($row as $v) $bytes += strlen($v ?? '');
    }
    // ketu gives the result back to the driver when the last fetch answers "10"; the
    // others do it when the result is freed, so that is part of the read too.
    odbc_free_result($res);
    $t1 = hrtime(true);
    odbc_close($conn);
    return [$rows, $bytes, $t1 - $t0, $tq - $t0];
}

function read_pdo(string $dsn): array {
    $pdo = new PDO("odbc:$dsn", null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
    $t0 = hrtime(true);
    $st = $pdo->query(SQL);
    $tq = hrtime(true);
    $rows = 0;
    $bytes = 0;
    while (($row = $st->fetch(PDO::FETCH_ASSOC)) !== false) {
        ++$rows;
        foreach ($row as $v) $bytes += strlen($v ?? '');
    }
    $st->closeCursor();
    $st = null;
    $t1 = hrtime(true);
    $pdo = null;
    return [$rows, $bytes, $t1 - $t0, $tq - $t0];
}

[$impl, $dsn] = [$argv[1] ?? '', $argv[2] ?? ''];
if ($dsn === '') fail('usage: fetch.php ketu|odbc|pdo DSN');
$rss_before = status_kb('VmRSS');
[$rows, $bytes, $ns, $query_ns] = match ($impl) {
    'ketu', 'oracle' => read_ketu(),
    'odbc' => read_odbc($dsn),
    'pdo' => read_pdo($dsn),
    default => fail("unknown implementation '$impl'"),
};
$seconds = $ns / 1e9;
echo json_encode([
    'impl' => $impl,
    'rows' => $rows,
    'bytes' => $bytes,
    'seconds' => round($seconds, 6),
    'query_seconds' => round($query_ns / 1e9, 6),
    'rows_per_s' => $seconds > 0 ? round($rows / $seconds) : 0,
    'rss_before_kb' => $rss_before,
    'peak_rss_kb' => status_kb('VmHWM'),
]), "\n";
