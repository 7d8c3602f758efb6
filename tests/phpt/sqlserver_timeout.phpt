--TEST--
SQL Server gone silent: KETU_TDS_TIMEOUT ends the wait of a statement, of a document call and of the login; the page gets the error, sql.log its entry, and the cursor's next statement connects again
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$tds = ketu_start_tds("CREATE TABLE t (a integer, DOC image);\nINSERT INTO t VALUES (1, 'doc');\n", "pw",
                      ['--silent-on', 'ketu_silent']);
if (!$tds) die("no stand-in\n");
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
// Seconds rounded to whole ones: the time-out is 2.
$timed = function (callable $call) {
    $t = microtime(true);
    $r = $call();
    return [$r, (int)round(microtime(true) - $t)];
};
[$c, $took] = $timed(fn() => daxdb_exec($s, '0', "SELECT a AS ketu_silent FROM t"));
echo "statement: $took s, \$daxrc $daxrc, \$daxtxt $daxtxt\n";
$c2 = daxdb_exec($s, $c, "SELECT a FROM t");
echo "next statement, same cursor: \$daxrc $daxrc, row ", daxdb_fetch($c2, $row) === '' ? json_encode($row) : 'NONE', "\n";
$out = getenv('WWW_ROOT') . '/out';
file_put_contents($out, 'kept');
[$r, $took] = $timed(fn() => daxdb_lee_grafico($s, 't', 'DOC', 'ketu_silent', $out, 'a'));
echo "document read: $r after $took s, output ", file_get_contents($out) === 'kept' ? 'kept' : 'CHANGED', ", \$daxtxt $daxtxt\n";
daxdb_lee_grafico($s, 't', 'DOC', '1', $out, 'a');
echo "next document read: ", var_export(file_get_contents($out), true), "\n";
PHP, $tds['env'] + ['KETU_TDS_TIMEOUT' => '2']);
echo $r['out'], $r['err'], "rc=", $r['rc'], "\n";
echo "sql.log time-outs: ", substr_count(ketu_tmp($root, 'sql.log'), "dberr: 20003  [Sin respuesta de SQL Server en 2 segundos"), "\n";
ketu_rm($root);
ketu_stop_tds($tds);

// A server that takes the connection and never answers the login: start-up gives up
// after the time-out (the process ends, as for any failed start-up login).
$silent = stream_socket_server('tcp://127.0.0.1:0');
$port = (int)substr(strrchr(stream_socket_get_name($silent, false), ':'), 1);
$root = ketu_root();
$t = microtime(true);
$r = ketu_php($root, 'echo "page ran\n";', ['WWW_TIPOBD' => 'SQLSERVER', 'WWW_SERVIDOR' => "127.0.0.1:$port",
    'WWW_NOMBREBD' => 'ketudb', 'WWW_USERBD' => 'ketu', 'WWW_PASSWD' => 'pw', 'KETU_TDS_TIMEOUT' => '2']);
$took = microtime(true) - $t;
echo "silent login: rc=", $r['rc'], ", ", $took < 30 ? 'ended in time' : "TOOK $took s", ", ",
     str_contains($r['out'], 'page ran') ? 'PAGE RAN' : 'no page', "\n";
ketu_rm($root);
fclose($silent);
?>
--EXPECT--
statement: 2 s, $daxrc 20003, $daxtxt Sin respuesta de SQL Server en 2 segundos (Adaptive Server connection timed out)
next statement, same cursor: $daxrc 0, row {"a":"1"}
document read: 1 after 2 s, output kept, $daxtxt Sin respuesta de SQL Server en 2 segundos (Adaptive Server connection timed out)
next document read: 'doc'
rc=0
sql.log time-outs: 2
silent login: rc=1, ended in time, no page
