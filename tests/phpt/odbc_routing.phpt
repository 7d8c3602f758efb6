--TEST--
Routing: DB2-dialect statements of an ODBC process run on ODBC, statements no layer can run are errors, bad MERKO_ values, no cursors, release
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (3);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\n");
echo "--- ODBC with a product behind it other than SQL Server or Oracle\n";
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "SELECT TOP 2 a FROM MERKO_T (NOLOCK) ORDER BY a");
echo "sent=[$daxsql] rc_nonzero=", json_encode($daxrc !== 0), "\n";
$rows = [];
while (daxdb_fetch($c, $row) === "") $rows[] = $row["a"];
echo "rows=", json_encode($rows), "\n";
PHP, [], ['WWW_ORIGEN' => 'MYSQL']);

$sqlite = $backends['sqlite']['dsn'];
echo "--- a product no layer of this process runs\n";
$root = ketu_root();
$r = ketu_php($root, '$s = daxdb_sesion(); $c = daxdb_exec($s, "0", "select 1"); echo "$c rc=$daxrc txt=$daxtxt sql=$daxsql fetch=", daxdb_fetch($c, $row), "\n";',
              ['WWW_TIPOBD' => 'MYSQL', 'WWW_DSN' => $sqlite]);
echo $r['out'];
ketu_rm($root);

echo "--- a MERKO_ value that would never stop the prefix mapping is refused at start-up\n";
$root = ketu_root();
$r = ketu_php($root, '$c = daxdb_exec(daxdb_sesion(), "0", "select a from MERKO_T"); echo "sent=[$daxsql]\n";',
              ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $sqlite, 'MERKO_' => 'x MERKO_']);
echo $r['out'];
preg_match('/^minit_ketu\. MERKO_.*$/m', ketu_trace($root), $m);
echo $m[0] ?? 'no trace line', "\n";
ketu_rm($root);

echo "--- WWW_CURSOR=1 leaves no cursor\n";
$root = ketu_root();
$r = ketu_php($root, 'var_dump(daxdb_exec(daxdb_sesion(), "0", "select 1"));', ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $sqlite, 'WWW_CURSOR' => '1']);
echo $r['out'];
ketu_rm($root);

echo "--- daxdb_end releases the session's cursors\n";
$root = ketu_root();
$r = ketu_php($root, '$s = daxdb_sesion(); $c = daxdb_exec($s, "0", "select a from t"); daxdb_end($s); echo daxdb_fetch($c, $row), "\n"; $s = daxdb_sesion(); echo daxdb_exec($s, "0", "select a from t"), "\n";',
              ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $sqlite]);
echo $r['out'];
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECTF--
--- ODBC with a product behind it other than SQL Server or Oracle
== sqlite
sent=[SELECT a FROM T  ORDER BY a FETCH FIRST 2 ROWS only] rc_nonzero=true
rows=[]
== postgresql
sent=[SELECT a FROM T  ORDER BY a FETCH FIRST 2 ROWS only] rc_nonzero=false
rows=["1","2"]
--- a product no layer of this process runs
1 rc=-1 txt=Ninguna conexion puede ejecutar la sentencia (tipobd=3 tipobd1=0 hacer_as=0 hacer_sql=0) sql=select 1 fetch=10
--- a MERKO_ value that would never stop the prefix mapping is refused at start-up
sent=[select a from MERKO_T]
minit_ketu. MERKO_ rechazado: (x MERKO_) contiene su propio patron
--- WWW_CURSOR=1 leaves no cursor
No existen cursores diponibles.<br>string(1) "0"
--- daxdb_end releases the session's cursors
daxdb_fetch. Cursor2 (1) no corresponde al proceso (0)
12
1
