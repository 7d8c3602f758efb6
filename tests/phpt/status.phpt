--TEST--
ketu_status: the process's slots, cursors, connections and their errors, and the AS/400 link of each slot, as they change while pages open, fail and end
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\n");

// Prints the report's counters that the step may change, one line per step.
const SHOW = <<<'PHP'
function show(string $step) {
    $r = ketu_status();
    $c = [];
    foreach ($r['connections'] as $product => $e)
        $c[] = "$product=" . $e['connections'] . '/' . $e['errors'] . ($e['last_error_time'] === null ? '' :
               (abs($e['last_error_time'] - time()) <= 5 ? '@now' : '@' . $e['last_error_time']));
    $links = [];
    foreach ($r['as400_links'] as $slot => $l)
        if ($l['connected'] || $l['state'] !== 'healthy') $links[] = "$slot:" . ($l['connected'] ? 'up' : 'down') . ",{$l['state']}";
    printf("%-14s slots %d/%d cursors %d %s links [%s]\n", $step, $r['slots']['in_use'], $r['slots']['free'],
           $r['cursors']['in_use'], implode(' ', $c), implode(' ', $links));
}
PHP;

echo "--- shape\n";
$root = ketu_root();
$r = ketu_php($root, 'echo json_encode(ketu_status()), "\n";',
              ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $backends['sqlite']['dsn'], 'WWW_GLOBAL' => '3']);
$s = json_decode($r['out'], true);
echo $r['err'];
echo implode(',', array_keys($s)), "\n";
echo preg_match('/^\d+\.\d+\.\d+$/', $s['version']), ' process ', $s['process'], ' uptime ', $s['uptime'] <= 5 ? 'small' : 'large', "\n";
echo implode(',', array_keys($s['connections'])), "\n";
ketu_rm($root);

echo "--- odbc\n";
$root = ketu_root();
$r = ketu_php($root, SHOW . '
show("start");
$s = daxdb_sesion();
show("session");
// SQLite refuses a session statement of the new cursor (the date format): an error sql.log has too.
$c = daxdb_exec($s, "0", "select a from t");
show("cursor");
daxdb_exec($s, $c, "select nothing from nowhere");
show("failed");
daxdb_end($s);
show("ended");
', ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $backends['sqlite']['dsn'], 'WWW_GLOBAL' => '3']);
echo $r['out'], $r['err'];
ketu_rm($root);

echo "--- as400\n";
$fixture = "CREATE TABLE t (identi INTEGER PRIMARY KEY, nombre TEXT);\nINSERT INTO t VALUES (1, 'uno');\n";
$as400 = as400_start($fixture);
$r = as400_page($as400, SHOW . '
$s = daxdb_sesion();
show("session");
daxdb_ping($s);
show("linked");
daxdb_cmd($s, "FAULT close");
daxdb_exec($s, "0", "SELECT nombre FROM MERKO_T");
show("link lost");
daxdb_ping($s);
show("still failed");
daxdb_end($s);
show("released");
$s = daxdb_sesion();
daxdb_ping($s);
show("new session");
daxdb_end($s);
show("ended");
', ['WWW_GLOBAL' => '3']);
echo $r['out'];
as400_stop($as400);
ketu_drop_backends($backends);
?>
--EXPECT--
--- shape
version,process,uptime,slots,cursors,connections,sessions_reclaimed,calls_refused_by_binding,as400_links
1 process 1 uptime small
odbc,sqlserver,oracle,as400
--- odbc
start          slots 0/3 cursors 0 odbc=1/0 sqlserver=0/0 oracle=0/0 as400=0/0 links []
session        slots 1/2 cursors 0 odbc=1/0 sqlserver=0/0 oracle=0/0 as400=0/0 links []
cursor         slots 1/2 cursors 1 odbc=1/1@now sqlserver=0/0 oracle=0/0 as400=0/0 links []
failed         slots 1/2 cursors 1 odbc=1/2@now sqlserver=0/0 oracle=0/0 as400=0/0 links []
ended          slots 0/3 cursors 0 odbc=1/2@now sqlserver=0/0 oracle=0/0 as400=0/0 links []
--- as400
session        slots 1/2 cursors 0 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=0/0 links []
linked         slots 1/2 cursors 0 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=1/0 links [1:up,healthy]
link lost      slots 1/2 cursors 1 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=0/1@now links [1:down,peer_closed]
still failed   slots 1/2 cursors 1 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=0/1@now links [1:down,peer_closed]
released       slots 0/3 cursors 0 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=0/1@now links []
new session    slots 1/2 cursors 0 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=1/1@now links [2:up,healthy]
ended          slots 0/3 cursors 0 odbc=0/0 sqlserver=0/0 oracle=0/0 as400=0/1@now links []
