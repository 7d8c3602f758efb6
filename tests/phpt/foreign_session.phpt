--TEST--
A session number of another worker process: the page message, and a line on the server's error stream naming both processes
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
// With 10 slots a process, numbers 1..10 are process 1's, 11..20 process 2's, and so on.
$r = ketu_php($root, <<<'PHP'
foreach (["25", "10", "11", "0"] as $n) {
    var_dump(daxdb_revisa($n));
    echo "\n";
}
PHP, ['WWW_GLOBAL' => '10']);
echo $r['out'];
foreach (explode("\n", trim($r['err'])) as $line)
    if (str_contains($line, 'session')) echo substr($line, strpos($line, 'ketu: ')), "\n";
ketu_rm($root);
?>
--EXPECT--
daxdb_revisa - conexion (25) no esta usada.<br>bool(false)

daxdb_revisa - conexion (10) no esta usada.<br>NULL

daxdb_revisa - conexion (11) no esta usada.<br>bool(false)

daxdb_revisa - Numero de conexion igual a cero.<br>daxdb_revisa - conexion (0) no esta usada.<br>NULL

ketu: session 25 belongs to process 3, this is process 1
ketu: session 11 belongs to process 2, this is process 1
