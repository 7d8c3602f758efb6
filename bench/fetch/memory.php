<?php
// Memory of many cursor openings in one long-lived process: the resident size one loop
// adds, printed as one line of JSON.
//
//   php -n -d extension=ketu.so -d extension=odbc -d extension=pdo -d extension=pdo_odbc \
//       bench/fetch/memory.php IMPL DSN LOOP [MALLOC]
//
// LOOP is one of two loops, each with a row read from every result:
//   held      three times: 399 results open at once (ketu: every cursor of a session,
//             WWW_CURSOR 400), then all given back (daxdb_end; for the others, each
//             result freed);
//   openings  20,000 results opened and given back one after another (ketu: a new
//             cursor each, the session ended and a new one begun every 100).
// IMPL is ketu, odbc (ext/odbc on one connection) or pdo (PDO_ODBC on one connection).
// A long-running server's malloc ends up serving large blocks from its heap; run with
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432 to measure that from the start
// (MALLOC names the setting in the output).

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM t WHERE id <= 5';

function rss_kb(): int {
    if (!preg_match('/^VmRSS:\s+(\d+)\s+kB/m', file_get_contents('/proc/self/status'), $m)) {
        throw new RuntimeException('no VmRSS in /proc/self/status');
    }
    return (int)$m[1];
}

function fail(string $message): never {
    fwrite(STDERR, "memory.php: $message\n");
    exit(1);
}

[$impl, $dsn, $loop, $malloc] = [$argv[1] ?? '', $argv[2] ?? '', $argv[3] ?? '', $argv[4] ?? 'default'];
if ($dsn === '' || !in_array($loop, ['held', 'openings'], true)) {
    fail('usage: memory.php ketu|odbc|pdo DSN held|openings [MALLOC]');
}

// open() gives a live result with its first row read; close() gives it back.
switch ($impl) {
    case 'ketu':
        $session = daxdb_sesion();
        $open = function () use (&$session) {
            $c = daxdb_exec($session, '0', SQL);
            $row = [];
            if ($GLOBALS['daxrc'] !== 0 || daxdb_fetch($c, $row) !== '') fail("cursor $c: {$GLOBALS['daxtxt']}");
            return $c;
        };
        $close = fn($c) => null;  // the session's end gives its cursors back
        $end_batch = function () use (&$session) {
            daxdb_end($session);
            $session = daxdb_sesion();
        };
        break;
    case 'odbc':
        $conn = odbc_connect($dsn, '', '') or fail('odbc_connect: ' . odbc_errormsg());
        $open = function () use ($conn) {
            $res = odbc_exec($conn, SQL) or fail('odbc_exec: ' . odbc_errormsg($conn));
            odbc_fetch_array($res) or fail('no row');
            return $res;
        };
        $close = fn($res) => odbc_free_result($res);
        $end_batch = fn() => null;
        break;
    case 'pdo':
        $pdo = new PDO("odbc:$dsn", null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        $open = function () use ($pdo) {
            $st = $pdo->query(SQL);
            $st->fetch(PDO::FETCH_ASSOC) or fail('no row');
            return $st;
        };
        $close = fn($st) => $st->closeCursor();
        $end_batch = fn() => null;
        break;
    default:
        fail("unknown implementation '$impl'");
}

$before = rss_kb();
if ($loop === 'held') {
    for ($round = 0; $round < 3; ++$round) {
        $held = [];
        for ($i = 0; $i < 399; ++$i) $held[] = $open();
        foreach ($held as $h) $close($h);
        $held = [];
        $end_batch();
    }
} else {
    for ($i = 1; $i <= 20000; ++$i) {
        $close($open());
        if ($i % 100 === 0) $end_batch();
    }
}
echo json_encode([
    'impl' => $impl,
    'loop' => $loop,
    'malloc' => $malloc,
    'rss_start_kb' => $before,
    'added_kb' => rss_kb() - $before,
]), "\n";
