--TEST--
Kept ODBC connections come back (the shared connection, connections kept per cursor number): the server ends every session, the statement that meets the loss fails and the next reads the right rows; the server stopped, each statement fails with the driver's reason in sql.log (password masked) and the process goes on; started again, the next statement works
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_CLUSTER')) die('skip no PostgreSQL cluster script'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// A cluster of this test's own: stopping the shared one would break the others.
$cluster = escapeshellarg(getenv('KETU_PG_CLUSTER'));
$dir = sys_get_temp_dir() . '/ketu-pg-reconnect-' . bin2hex(random_bytes(4));
$port = (int)getenv('KETU_PG_PORT') + 150;
[$rc, $o] = ketu_sh("$cluster start $dir $port");
if ($rc !== 0) die("cluster: $o");
ketu_sh("$cluster psql $dir $port ketu -c " . escapeshellarg(
    "SET ROLE ketu; CREATE TABLE t (n integer, code varchar(12)); INSERT INTO t VALUES (1, 'uno'), (2, 'dos');"));
$dsn = trim(ketu_sh("$cluster dsn $port")[1]);

// Each step waits for the test to change the server under it. The default source
// (SQL Server) sends "set dateformat" at each opening, which PostgreSQL refuses: a
// connection made again runs it too, and the page's own statement must still be the
// one that runs.
$page = <<<'PHP'
function rows($s, $cursor, $label, $where = '') {
    global $daxrc, $daxtxt;
    $c = daxdb_exec($s, $cursor, "select code from t $where order by n");
    $row = [];
    $codes = [];
    while (daxdb_fetch($c, $row) === '') $codes[] = $row['code'];
    // The failing call and the driver's state.
    $how = $daxrc === 0 ? 'ok' : 'failed: ' . strtok($daxtxt, "\n") . ' ' .
        (preg_match('/estado=\((\w+)\)/', $daxtxt, $m) ? $m[1] : '?');
    echo rtrim("$label: $how " . implode(',', $codes)), "\n";
    return $c;
}
$s = daxdb_sesion();
daxdb_informa($s, "REQUEST_URI", "/reconnect.php", "");
$a = rows($s, "0", "up");
$b = rows($s, "0", "second cursor", "where n = 2");
echo "ready\n";
fgets(STDIN);  // every session ended by the server
$a = rows($s, $a, "meets the loss");
$a = rows($s, $a, "next statement");
$b = rows($s, $b, "second cursor", "where n = 2");
$b = rows($s, $b, "second cursor again", "where n = 2");
echo "ready\n";
fgets(STDIN);  // the server stopped
$a = rows($s, $a, "stopped");
$a = rows($s, $a, "while refused");
$a = rows($s, $a, "while refused");
$s2 = daxdb_sesion();
$c = rows($s2, "0", "another session while refused");
$c = rows($s2, $c, "another session while refused");
echo "ready\n";
fgets(STDIN);  // started again
$a = rows($s, $a, "back");
$c = rows($s2, $c, "back in the other session", "where n = 1");
daxdb_end($s2);
daxdb_end($s);
$s = daxdb_sesion();
rows($s, "0", "next session");
daxdb_end($s);
echo "still here\n";
PHP;
$modes = [
    'the shared connection' => [],
    'connections kept per cursor number' => ['WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '0',
                                             'WWW_GLOBAL' => '3', 'WWW_CURSOR' => '4'],
];
foreach ($modes as $mode => $env) {
    echo "--- $mode\n";
    $root = ketu_root();
    $child = ketu_start($root, $page, array_merge(['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $dsn], $env), true);
    [$proc, $pipes] = $child;
    $step = function () use ($pipes) {
        while (($line = fgets($pipes[1])) !== false) {
            if ($line === "ready\n") return;
            echo $line;
        }
    };
    $step();
    ketu_sh("$cluster psql $dir $port postgres -c " . escapeshellarg(
        "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = 'ketu' AND pid <> pg_backend_pid()"));
    fwrite($pipes[0], "\n");
    $step();
    ketu_sh("$cluster stop $dir");
    fwrite($pipes[0], "\n");
    $step();
    [$rc, $o] = ketu_sh("$cluster start $dir $port");
    if ($rc !== 0) die("cluster: $o");
    fwrite($pipes[0], "\n");
    $r = ketu_finish($child);
    echo $r['out'], "rc={$r['rc']}\n";
    $log = ketu_tmp($root, 'sql.log');
    // The refusals: the driver's reason and the page, never the password.
    echo "sql.log: refused=", json_encode(str_contains($log, 'reconexion_odbc. error al SQLDriverConnect')),
         " reason=", json_encode((bool)preg_match('/SQLDriverConnect.*\n[0-9A-Z]{5}=\S/', $log)),
         " page=", json_encode(str_contains($log, 'programa: [/reconnect.php]')),
         " password=", json_encode(str_contains($log, 'ketu-secret')), "\n";
    ketu_rm($root);
}
ketu_sh("$cluster stop $dir");
ketu_sh("rm -rf " . escapeshellarg($dir));
?>
--EXPECT--
--- the shared connection
up: ok uno,dos
second cursor: ok dos
meets the loss: failed: Error: SQLExecDirect 08S01
next statement: ok uno,dos
second cursor: ok dos
second cursor again: ok dos
stopped: failed: Error: SQLExecDirect 08S01
while refused: failed: Error: SQLDriverConnect 08001
while refused: failed: Error: SQLDriverConnect 08001
another session while refused: failed: Error: SQLDriverConnect 08001
another session while refused: failed: Error: SQLDriverConnect 08001
back: ok uno,dos
back in the other session: ok uno
next session: ok uno,dos
still here
rc=0
sql.log: refused=true reason=true page=true password=false
--- connections kept per cursor number
up: ok uno,dos
second cursor: ok dos
meets the loss: failed: Error: SQLExecDirect 08S01
next statement: ok uno,dos
second cursor: failed: Error: SQLExecDirect 08S01
second cursor again: ok dos
stopped: failed: Error: SQLExecDirect 08S01
while refused: failed: Error: SQLDriverConnect 08001
while refused: failed: Error: SQLDriverConnect 08001
another session while refused: failed: Error: SQLDriverConnect 08001
another session while refused: failed: Error: SQLDriverConnect 08001
back: ok uno,dos
back in the other session: ok uno
next session: ok uno,dos
still here
rc=0
sql.log: refused=true reason=true page=true password=false
