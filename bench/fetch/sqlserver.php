<?php
// One measurement of the SQL Server read path: every row of the benchmark table, read
// from the TDS stand-in (which sends its prepared result from memory) through ketu or
// through PDO's DB-Library driver, both on FreeTDS at TDS 7.0. Prints one line of JSON
// with the client's CPU time (user + system, from getrusage) and the wall time of the
// query and the read loop.
//
//   php -n -d extension=ketu.so -d extension=pdo -d extension=pdo_dblib \
//       bench/fetch/sqlserver.php ketu|pdo_dblib HOST:PORT USER PASSWORD DATABASE
//   php -n bench/fetch/sqlserver.php report RESULTS.jsonl
//
// For ketu the connection is the one its cursor opens with the start-up settings
// (WWW_SERVIDOR...); the cursor is opened before the timed part, as PDO connects before
// it. Every value is touched (its length summed) so neither can skip a column.

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM t';

function fail(string $message): never {
    fwrite(STDERR, "sqlserver.php: $message\n");
    exit(1);
}

function cpu_seconds(): float {
    $u = getrusage();
    return $u['ru_utime.tv_sec'] + $u['ru_utime.tv_usec'] / 1e6 + $u['ru_stime.tv_sec'] + $u['ru_stime.tv_usec'] / 1e6;
}

function read_ketu(): array {
    $s = daxdb_sesion();
    $c = daxdb_exec($s, '0', 'select 1');  // the cursor and its connection, untimed
    daxdb_fetch($c, $row);
    $cpu = cpu_seconds();
    $t0 = hrtime(true);
    daxdb_exec($s, $c, SQL);
    if ($GLOBALS['daxrc'] !== 0) fail("daxdb_exec: rc={$GLOBALS['daxrc']} {$GLOBALS['daxtxt']}");
    $rows = $bytes = 0;
    $row = [];
    while (($code = daxdb_fetch($c, $row)) === '') {
        ++$rows;
        foreach ($row as $v) $bytes += strlen($v);
    }
    $t1 = hrtime(true);
    $cpu = cpu_seconds() - $cpu;
    if ($code !== '10') fail("daxdb_fetch returned '$code'");
    daxdb_end($s);
    return [$rows, $bytes, $t1 - $t0, $cpu];
}

function read_pdo(string $server, string $user, string $password, string $db): array {
    [$host, $port] = explode(':', $server) + [1 => '1433'];
    $pdo = new PDO("dblib:host=$host:$port;dbname=$db;charset=CP1252;version=7.0", $user, $password,
                   [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
    $cpu = cpu_seconds();
    $t0 = hrtime(true);
    $st = $pdo->query(SQL);
    $rows = $bytes = 0;
    while (($row = $st->fetch(PDO::FETCH_ASSOC)) !== false) {
        ++$rows;
        foreach ($row as $v) $bytes += strlen($v ?? '');
    }
    $st = null;
    $t1 = hrtime(true);
    $cpu = cpu_seconds() - $cpu;
    $pdo = null;
    return [$rows, $bytes, $t1 - $t0, $cpu];
}

function median(array $v): float {
    sort($v);
    $n = count($v);
    return $n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2;
}

function report(string $file): void {
    $by = [];
    foreach (file($file, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
        $m = json_decode($line, true);
        $by[$m['impl']][] = $m;
    }
    if (!isset($by['ketu'], $by['pdo_dblib'])) fail('report: both implementations are needed');
    printf("SQL Server read path (TDS stand-in, prepared result from memory; %d rows x 10 columns; %d rounds)\n",
           $by['ketu'][0]['rows'], count($by['ketu']));
    printf("%-10s %14s %14s %12s %12s\n", 'impl', 'CPU us/row', 'rows/CPU-s', 'wall s', 'rows/s');
    $med = [];
    foreach (['ketu', 'pdo_dblib'] as $impl) {
        $cpu = median(array_column($by[$impl], 'cpu_seconds'));
        $wall = median(array_column($by[$impl], 'seconds'));
        $rows = $by[$impl][0]['rows'];
        $med[$impl] = [$cpu, $wall];
        printf("%-10s %14.3f %14.0f %12.3f %12.0f\n", $impl, $cpu / $rows * 1e6, $rows / $cpu, $wall, $rows / $wall);
    }
    printf("ketu/pdo_dblib: rows per CPU-second %.2f, rows per second %.2f\n",
           $med['pdo_dblib'][0] / $med['ketu'][0], $med['pdo_dblib'][1] / $med['ketu'][1]);
}

$impl = $argv[1] ?? '';
if ($impl === 'report') {
    report($argv[2] ?? fail('usage: sqlserver.php report FILE'));
    exit(0);
}
[$server, $user, $password, $db] = array_slice($argv, 2, 4) + ['', '', '', ''];
[$rows, $bytes, $ns, $cpu] = match ($impl) {
    'ketu' => read_ketu(),
    'pdo_dblib' => read_pdo($server, $user, $password, $db),
    default => fail("unknown implementation '$impl'"),
};
echo json_encode(['impl' => $impl, 'rows' => $rows, 'bytes' => $bytes, 'seconds' => round($ns / 1e9, 6),
                  'cpu_seconds' => round($cpu, 6)]), "\n";
