<?php
// Memory of many open cursors in one page: open COUNT statements at once, each with a
// 10-column result of which one row has been read (so every result is live), and
// print the resident memory before and after as one line of JSON.
//
//   php -n -d extension=ketu.so -d extension=odbc -d extension=pdo -d extension=pdo_odbc \
//       bench/fetch/cursors.php IMPL DSN [COUNT]
//
// IMPL is ketu (one session, COUNT cursors claimed with "0"), odbc (COUNT result
// resources on one connection) or pdo (COUNT statements on one connection). "Before" is
// taken once the session or connection is open, so only the cursors are counted.

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM t WHERE id <= 5';

function status_kb(string $field): int {
    if (!preg_match('/^' . $field . ':\s+(\d+)\s+kB/m', file_get_contents('/proc/self/status'), $m)) {
        throw new RuntimeException("no $field in /proc/self/status");
    }
    return (int)$m[1];
}

function fail(string $message): never {
    fwrite(STDERR, "cursors.php: $message\n");
    exit(1);
}

function check_row(array|false $row): void {
    if (!is_array($row) || count($row) !== 10) fail('a cursor gave no 10-column row');
}

[$impl, $dsn, $count] = [$argv[1] ?? '', $argv[2] ?? '', (int)($argv[3] ?? 100)];
if ($dsn === '' || $count <= 0) fail('usage: cursors.php ketu|odbc|pdo DSN [COUNT]');

$held = [];  // everything that keeps a result open stays referenced until "after"
switch ($impl) {
    case 'ketu':
        $s = daxdb_sesion();
        $before = status_kb('VmRSS');
        for ($i = 0; $i < $count; ++$i) {
            $c = daxdb_exec($s, '0', SQL);
            if ($daxrc !== 0) fail("daxdb_exec #$i: rc=$daxrc $daxtxt");
            $row = [];
            if (daxdb_fetch($c, $row) !== '') fail("daxdb_fetch #$i gave no row");
            check_row($row);
            $held[$c] = $row;
        }
        if (count($held) !== $count) fail('daxdb_exec gave the same cursor number twice');
        break;
    case 'odbc':
        $conn = odbc_connect($dsn, '', '') or fail('odbc_connect: ' . odbc_errormsg());
        $before = status_kb('VmRSS');
        for ($i = 0; $i < $count; ++$i) {
            $res = odbc_exec($conn, SQL) or fail("odbc_exec #$i: " . odbc_errormsg($conn));
            check_row(odbc_fetch_array($res));
            $held[] = $res;
        }
        break;
    case 'pdo':
        $pdo = new PDO("odbc:$dsn", null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        $before = status_kb('VmRSS');
        for ($i = 0; $i < $count; ++$i) {
            $st = $pdo->query(SQL);
            check_row($st->fetch(PDO::FETCH_ASSOC));
            $held[] = $st;
        }
        break;
    default:
        fail("unknown implementation '$impl'");
}
$after = status_kb('VmRSS');
echo json_encode([
    'impl' => $impl,
    'cursors' => $count,
    'rss_before_kb' => $before,
    'rss_after_kb' => $after,
    'delta_kb' => $after - $before,
]), "\n";
if ($impl === 'ketu') daxdb_end($s);
