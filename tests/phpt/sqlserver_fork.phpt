--TEST--
SQL Server in a forked worker: the child opens connections of its own and never reads from or closes the parent's, whose cursor goes on with its result
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!function_exists('pcntl_fork')) die('skip no pcntl'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$tds = ketu_start_tds("CREATE TABLE t (a int);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3);\n");
if (!$tds) die("the TDS stand-in cannot run here\n");
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select a from t order by a");
daxdb_fetch($c, $row);
echo "parent: first row ", $row['a'], "\n";
$pid = pcntl_fork();
if ($pid === 0) {
    $s = daxdb_sesion();
    $c = daxdb_exec($s, "0", "select a * 10 as b from t order by a desc");
    $rows = [];
    while (daxdb_fetch($c, $row) === "") $rows[] = $row['b'];
    echo "child: session $s rc=$daxrc rows ", implode(",", $rows), "\n";
    daxdb_end($s);
    exit(0);
}
pcntl_waitpid($pid, $status);
$rows = [];
while (daxdb_fetch($c, $row) === "") $rows[] = $row['a'];
echo "parent: the rest of its result ", implode(",", $rows), "\n";
daxdb_exec($s, $c, "select count(*) as n from t");
daxdb_fetch($c, $row);
echo "parent: next statement rc=$daxrc n=", $row['n'], "\n";
PHP, $tds['env']);
echo $r['out'], $r['err'], "rc={$r['rc']}\n";
ketu_rm($root);
ketu_stop_tds($tds);
?>
--EXPECT--
parent: first row 1
child: session 401 rc=0 rows 30,20,10
parent: the rest of its result 2,3
parent: next statement rc=0 n=3
rc=0
