--TEST--
SQL Server stops under a page: the errors reach $daxtxt, $daxrc and sql.log, the worker lives, and its cursors connect again once the server is back
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$tds = ketu_start_tds("CREATE TABLE t (a int);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\n");
if (!$tds) die("the TDS stand-in cannot run here\n");
$root = ketu_root();
$child = ketu_start($root, <<<'PHP'
$show = function (string $what, string $c, bool $exact = true) use (&$daxrc, &$daxtxt) {
    // The library's words for a dropped link depend on when it sees the drop.
    $txt = $exact ? preg_replace('/\(127\.0\.0\.1:\d+\)/', '(SERVER)', trim($daxtxt))
                  : (trim($daxtxt) === '' ? '' : 'FreeTDS says why');
    echo str_pad($what, 22), "cursor=$c rc=", $daxrc === 0 ? '0' : 'nonzero', " txt=[$txt] fetch=[", daxdb_fetch($c, $row), "]\n";
};
$s = daxdb_sesion();
daxdb_informa($s, "REQUEST_URI", "/lost.php", "");
$c = daxdb_exec($s, "0", "select a from t order by a");
echo "before: fetch=[", daxdb_fetch($c, $row), "] a=", $row['a'], "\n";
echo "stop\n";
fgets(STDIN);
$show('under the page', daxdb_exec($s, $c, "select a from t where a = 2"), false);
$c2 = daxdb_exec($s, "0", "select a from t where a = 2");
echo "\n";
$show('a new cursor', $c2);
$show('it again', daxdb_exec($s, $c2, "select a from t where a = 2"));
echo "start\n";
fgets(STDIN);
$show('the same cursor', daxdb_exec($s, $c, "select a from t where a = 2"));
daxdb_end($s);
$s = daxdb_sesion();
$show('the next page', daxdb_exec($s, "0", "select a from t where a = 1"));
echo "still here\n";
PHP, $tds['env'] + ['WWW_TEST' => '1'], true);
[$proc, $pipes] = $child;
echo fgets($pipes[1]), fgets($pipes[1]);
ketu_stop_tds($tds, true);
fwrite($pipes[0], "\n");
do {
    $line = fgets($pipes[1]);
    echo preg_replace('/\(127\.0\.0\.1:\d+\)/', '(SERVER)', $line);
} while ($line !== false && $line !== "start\n");
ketu_restart_tds($tds);
fwrite($pipes[0], "\n");
$r = ketu_finish($child);
echo $r['out'], "rc=", $r['rc'], "\n", $r['err'];
$log = ketu_tmp($root, 'sql.log');
foreach (['sql: [select a from t where a = 2]', 'programa: [/lost.php]', 'nuevo_cursor. Error en dbopen'] as $text)
    echo "sql.log has \"$text\": ", json_encode(str_contains($log, $text)), "\n";
ketu_rm($root);
ketu_stop_tds($tds);
?>
--EXPECT--
before: fetch=[] a=1
stop
under the page        cursor=1 rc=nonzero txt=[FreeTDS says why] fetch=[10]
Error apertura Base de datos (SERVER).
a new cursor          cursor=2 rc=nonzero txt=[Error apertura Base de datos (SERVER). Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1)] fetch=[10]
it again              cursor=2 rc=nonzero txt=[Error apertura Base de datos (SERVER). Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1)] fetch=[10]
start
the same cursor       cursor=1 rc=0 txt=[] fetch=[]
the next page         cursor=1 rc=0 txt=[] fetch=[]
still here
rc=0
sql.log has "sql: [select a from t where a = 2]": true
sql.log has "programa: [/lost.php]": true
sql.log has "nuevo_cursor. Error en dbopen": true