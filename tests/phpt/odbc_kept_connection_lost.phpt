--TEST--
A connection lost with statements kept on it (ODBC connections, the Oracle layer's logon): the kept statements go with it, the page gets the driver's error, and the connection made again (at the next opening or the next statement) prepares them again
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_CLUSTER') || !getenv('KETU_PG_DSN')) die('skip no PostgreSQL cluster'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$pg = ketu_pg_database("CREATE TABLE t (n integer, code varchar(12));\nINSERT INTO t VALUES (1, 'uno'), (2, 'dos');");
$page = <<<'PHP'
function show($s, $cursor, $label) {
    global $daxrc;
    $c = daxdb_exec($s, $cursor, "select code from t order by n");
    $row = [];
    $codes = [];
    while (daxdb_fetch($c, $row) === '') $codes[] = $row['code'];
    echo "$label: rc_nonzero=", json_encode($daxrc !== 0), " ", implode(',', $codes), "\n";
    return $c;
}
$s = daxdb_sesion();
$c = "0";
for ($i = 0; $i < 3; $i++) $c = show($s, $c, "kept $i");
echo "ready\n";
fgets(STDIN);
show($s, $c, "after the loss");
daxdb_end($s);
$s = daxdb_sesion();
show($s, "0", "next session");
show($s, "1", "again");
daxdb_end($s);
echo "still here\n";
PHP;
$modes = [
    'a connection made at each opening' => ['WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '1', 'WWW_GLOBAL' => '3', 'WWW_CURSOR' => '4'],
    'the shared connection' => [],
    'connections kept per cursor number' => ['WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '0', 'WWW_GLOBAL' => '3', 'WWW_CURSOR' => '4'],
    // The Oracle product's one logon, over the same database.
    "the Oracle layer's logon" => ['WWW_TIPOBD' => 'ORACLE', 'WWW_TNS' => preg_replace('/;?(UID|PWD)=[^;]*/', '', $pg['dsn']),
                                   'WWW_NOMBREBD' => 'ketu', 'WWW_PASSWD' => 'ketu-secret'],
];
foreach ($modes as $mode => $env) {
    echo "--- $mode\n";
    $root = ketu_root();
    $child = ketu_start($root, $page, array_merge(['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'ODBC', 'WWW_DSN' => $pg['dsn']], $env), true);
    [$proc, $pipes] = $child;
    while (($line = fgets($pipes[1])) !== false) {
        echo $line;
        if ($line === "ready\n") break;
    }
    ketu_pg_psql('ketu', "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '{$pg['db']}'");
    fwrite($pipes[0], "\n");
    $r = ketu_finish($child);
    echo $r['out'], "rc={$r['rc']}\n";
    ketu_rm($root);
}
ketu_drop_backends([$pg]);
?>
--EXPECT--
--- a connection made at each opening
kept 0: rc_nonzero=false uno,dos
kept 1: rc_nonzero=false uno,dos
kept 2: rc_nonzero=false uno,dos
ready
after the loss: rc_nonzero=true 
next session: rc_nonzero=false uno,dos
again: rc_nonzero=false uno,dos
still here
rc=0
--- the shared connection
kept 0: rc_nonzero=false uno,dos
kept 1: rc_nonzero=false uno,dos
kept 2: rc_nonzero=false uno,dos
ready
after the loss: rc_nonzero=true 
next session: rc_nonzero=false uno,dos
again: rc_nonzero=false uno,dos
still here
rc=0
--- connections kept per cursor number
kept 0: rc_nonzero=false uno,dos
kept 1: rc_nonzero=false uno,dos
kept 2: rc_nonzero=false uno,dos
ready
after the loss: rc_nonzero=true 
next session: rc_nonzero=false uno,dos
again: rc_nonzero=false uno,dos
still here
rc=0
--- the Oracle layer's logon
kept 0: rc_nonzero=false uno,dos
kept 1: rc_nonzero=false uno,dos
kept 2: rc_nonzero=false uno,dos
ready
after the loss: rc_nonzero=true 
next session: rc_nonzero=false uno,dos
again: rc_nonzero=false uno,dos
still here
rc=0
