--TEST--
Oracle layer in a forked worker: the child logs on again and never uses the parent's logon, whose cursor goes on with its result
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!function_exists('pcntl_fork')) die('skip no pcntl'); if (!getenv('KETU_PG_DSN')) die('skip no PostgreSQL cluster'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_oracle_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3);\n");
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select cast(pg_backend_pid() as integer) as pid");
daxdb_fetch($c, $row);
$parent_pid = $row['pid'];
$c = daxdb_exec($s, $c, "select a from t order by a");
daxdb_fetch($c, $row);
echo "parent: first row ", $row['a'], "\n";
$pid = pcntl_fork();
if ($pid === 0) {
    $s = daxdb_sesion();
    $c = daxdb_exec($s, "0", "select cast(pg_backend_pid() as integer) as pid");
    daxdb_fetch($c, $row);
    echo "child: a logon of its own: ", json_encode($row['pid'] !== $parent_pid), "\n";
    daxdb_exec($s, $c, "insert into t values (4)");
    echo "child: insert rc=$daxrc\n";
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
PHP, $backends['oracle-postgresql']['env']);
echo $r['out'], $r['err'], "rc={$r['rc']}\n";
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECT--
parent: first row 1
child: a logon of its own: true
child: insert rc=0
parent: the rest of its result 2,3
parent: next statement rc=0 n=4.00
rc=0
