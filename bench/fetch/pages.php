<?php
// Small pages: one measurement of PAGES pages in one process, each the page of a
// daxbase site that reads a short list, printed as one line of JSON.
//
//   php -n -d extension=ketu.so -d extension=odbc -d extension=pdo -d extension=pdo_sqlite \
//       bench/fetch/pages.php IMPL DSN [PAGES]
//
// A page reads the 10 rows of SQL and every value of them, then gives everything back:
//   ketu         daxdb_sesion, daxdb_exec on a new cursor, daxdb_fetch until "10", daxdb_end
//                (the module's connection, made at start-up from WWW_DSN, serves every page);
//   oracle       the same calls on the Oracle product: its call layer's logon, made at
//                start-up over the same driver, serves every page;
//   pdo_sqlite   PDO's native SQLite driver on one connection made before the timer:
//                query, fetch(PDO::FETCH_ASSOC) until false, the statement dropped;
//   pdo_connect  the same with a new connection on every page (a PHP page without a
//                persistent connection);
//   odbc         ext/odbc through the same ODBC driver as ketu, on one connection made
//                before the timer: odbc_exec, odbc_fetch_array until false, odbc_free_result;
//   pdo_pgsql    PDO's native PostgreSQL driver on one connection made before the timer,
//                in its fastest mode (emulated prepares: one round trip a query):
//                query, fetch(PDO::FETCH_ASSOC) until false, the statement dropped.
// DSN is the ODBC connection string; the SQLite file for PDO is its Database= entry, the
// PostgreSQL server, port, database and login for pdo_pgsql its Server, Port, Database,
// UID and PWD entries.
// 200 unrecorded pages warm every cache first.

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM t WHERE id <= 10';
const WARM_UP = 200;

function fail(string $message): never {
    fwrite(STDERR, "pages.php: $message\n");
    exit(1);
}

[$impl, $dsn, $pages] = [$argv[1] ?? '', $argv[2] ?? '', (int)($argv[3] ?? 5000)];
if ($dsn === '' || $pages <= 0) fail('usage: pages.php ketu|oracle|pdo_sqlite|pdo_connect|pdo_pgsql|odbc DSN [PAGES]');
function dsn_entry(string $dsn, string $name): string {
    if (!preg_match('/(?:^|;)' . $name . '=([^;]+)/i', $dsn, $m)) fail("no $name= in '$dsn'");
    return $m[1];
}
$file = dsn_entry($dsn, 'Database');

// Each page function reads one page and returns [rows, bytes].
// One page through PDO: the rows of SQL and their bytes.
function pdo_page(PDO $pdo): array {
    $st = $pdo->query(SQL);
    $rows = $bytes = 0;
    while (($r = $st->fetch(PDO::FETCH_ASSOC)) !== false) {
        ++$rows;
        foreach ($r as $v) $bytes += strlen((string)$v);
    }
    return [$rows, $bytes];
}

switch ($impl) {
    case 'ketu':
    case 'oracle':
        $page = function (): array {
            $s = daxdb_sesion();
            $c = daxdb_exec($s, '0', SQL);
            if ($GLOBALS['daxrc'] !== 0) fail("daxdb_exec: rc={$GLOBALS['daxrc']} {$GLOBALS['daxtxt']}");
            $rows = $bytes = 0;
            $row = [];
            while (daxdb_fetch($c, $row) === '') {
                ++$rows;
                foreach ($row as $v) $bytes += strlen($v);
            }
            daxdb_end($s);
            return [$rows, $bytes];
        };
        break;
    case 'pdo_sqlite':
    case 'pdo_connect':
        $connect = fn() => new PDO("sqlite:$file", null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        if ($impl === 'pdo_sqlite') {
            $pdo = $connect();
            $page = fn() => pdo_page($pdo);
        } else {
            $page = fn() => pdo_page($connect());
        }
        break;
    case 'pdo_pgsql':
        $pdo = new PDO(sprintf('pgsql:host=%s;port=%s;dbname=%s', dsn_entry($dsn, 'Server'),
                               dsn_entry($dsn, 'Port'), dsn_entry($dsn, 'Database')),
                       dsn_entry($dsn, 'UID'), dsn_entry($dsn, 'PWD'),
                       [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION, PDO::ATTR_EMULATE_PREPARES => true]);
        $page = fn() => pdo_page($pdo);
        break;
    case 'odbc':
        $conn = odbc_connect($dsn, '', '') or fail('odbc_connect: ' . odbc_errormsg());
        $page = function () use ($conn): array {
            $res = odbc_exec($conn, SQL) or fail('odbc_exec: ' . odbc_errormsg($conn));
            $rows = $bytes = 0;
            while (($r = odbc_fetch_array($res)) !== false) {
                ++$rows;
                foreach ($r as $v) $bytes += strlen((string)$v);
            }
            odbc_free_result($res);
            return [$rows, $bytes];
        };
        break;
    default:
        fail("unknown implementation '$impl'");
}

for ($i = 0; $i < WARM_UP; ++$i) $page();
$rows = $bytes = 0;
$t0 = hrtime(true);
for ($i = 0; $i < $pages; ++$i) {
    [$r, $b] = $page();
    $rows += $r;
    $bytes += $b;
}
$seconds = (hrtime(true) - $t0) / 1e9;
if ($rows !== 10 * $pages) fail("read $rows rows in $pages pages, expected 10 a page");
echo json_encode([
    'impl' => $impl,
    'pages' => $pages,
    'rows' => $rows,
    'bytes' => $bytes,
    'seconds' => $seconds,
    'pages_per_s' => $pages / $seconds,
]), "\n";
