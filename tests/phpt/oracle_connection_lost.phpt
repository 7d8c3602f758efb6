--TEST--
Oracle layer: the server ends the logon's connection under a page: the statement that meets the loss gets the driver's error in $daxrc, $daxtxt and sql.log; the next ones log on again and run
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_DSN')) die('skip no PostgreSQL cluster'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_oracle_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\n");
$pg = $backends['oracle-postgresql'];
$root = ketu_root();
$child = ketu_start($root, <<<'PHP'
$s = daxdb_sesion();
daxdb_informa($s, "REQUEST_URI", "/lost.php", "");
$c = daxdb_exec($s, "0", "select a from t");
echo "before: rc=$daxrc fetch=[", daxdb_fetch($c, $row), "] ", json_encode($row), "\n";
fgets(STDIN);
$c = daxdb_exec($s, $c, "select a + 1 as b from t");
echo "after: rc_nonzero=", json_encode($daxrc !== 0), " txt_nonempty=", json_encode(trim($daxtxt) !== ''), " fetch=", daxdb_fetch($c, $row), "\n";
$c = daxdb_exec($s, $c, "insert into t values (2)");
echo "insert: rc=$daxrc\n";
$row = [];
$c2 = daxdb_exec($s, "0", "select 3 as three");
echo "new cursor: $c2 rc=$daxrc fetch=[", daxdb_fetch($c2, $row), "] ", json_encode($row), "\n";
echo "still here\n";
PHP, $pg['env'], true);
[$proc, $pipes] = $child;
echo fgets($pipes[1]);
// As a server going down does it: the connection is ended from the server's side.
ketu_pg_psql('ketu', "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '{$pg['db']}'");
fwrite($pipes[0], "\n");
$r = ketu_finish($child);
echo $r['out'], $r['err'], "rc=", $r['rc'], "\n";
$log = ketu_tmp($root, 'sql.log');
echo "sql.log: ", json_encode(str_contains($log, 'sql -> select a + 1 as b from t')), " ",
     json_encode(str_contains($log, 'sql -> insert into t values (2)')), " ",
     json_encode(str_contains($log, 'programa: [/lost.php]')), "\n";
echo "rows: ", trim(ketu_pg_psql($pg['db'], "SELECT count(*) FROM t")), "\n";
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECT--
before: rc=0 fetch=[] {"a":"1"}
after: rc_nonzero=true txt_nonempty=true fetch=10
insert: rc=0
new cursor: 2 rc=0 fetch=[] {"three":"3"}
still here
rc=0
sql.log: true false true
rows: 2
