--TEST--
Cursor numbers (0, given, free, foreign, out of range), fetch "11"/"12", daxdb_diccio, results wider than a cursor
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE t (n integer, code varchar(12), amount decimal(9,2), ratio double precision, note varchar(300));
INSERT INTO t VALUES (1, 'a', 1.5, 0.25, 'x');
SQL, true);
ketu_each_backend($backends, <<<'PHP'
$a = daxdb_sesion();
$b = daxdb_sesion();
$c1 = daxdb_exec($a, "0", "select n from t");
$c2 = daxdb_exec($a, $c1, "select n, code from t");
echo "new=$c1 same=$c2\n";
// A free number named by the page is claimed and opened as a new cursor would be.
$c5 = daxdb_exec($a, "5", "select code from t");
echo "free 5: ", $c5, " fetch=[", daxdb_fetch($c5, $row), "] ", json_encode($row), "\n";
// The variables of the previous statement stay when a number is refused.
$before = $daxsql;
foreach (["5" => $b, "400" => $a, "-2" => $a, "99999999999" => $a] as $cur => $ses) {
    echo "exec($ses, $cur) => ", daxdb_exec($ses, (string)$cur, "select 1 from t"), "\n";
}
echo "daxsql kept: ", json_encode($daxsql === $before), "\n";
foreach (["0", "abc", "398", "400", "-1"] as $cur) {
    $r = ["left" => "alone"];
    echo "fetch($cur) => ", daxdb_fetch($cur, $r), " ", json_encode($r), "\n";
}
$d = ["9" => "earlier"];
daxdb_exec($a, $c1, "select n, code, amount, ratio, note from t");
echo "diccio=[", daxdb_diccio($c1, $d), "]\n";
foreach ($d as $k => $v) echo "  $k: ", preg_replace('/~\d+$/', '~len', $v), "\n";
daxdb_exec($a, $c1, "update t set n = n");
$d = "scalar";
echo "no columns: [", daxdb_diccio($c1, $d), "] ", json_encode($d), "\n";
// A result wider than a cursor's 1200 columns is refused, not cut.
$cols = implode(", ", array_map(fn($i) => "$i as c$i", range(1, 1201)));
daxdb_exec($a, $c1, "select $cols from t");
echo "wide: rc=$daxrc txt=", trim($daxtxt), " fetch=", daxdb_fetch($c1, $row), "\n";
$cols = implode(", ", array_map(fn($i) => "$i as c$i", range(1, 1200)));
daxdb_exec($a, $c1, "select $cols from t");
echo "1200: rc=$daxrc fetch=[", daxdb_fetch($c1, $row), "] last=", $row["c1200"] ?? "none", "\n";
PHP);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
new=1 same=1
free 5: 5 fetch=[] {"code":"a"}
exec(2, 5) => Cursor1 (5) no corresponde al proceso (2)
0
exec(1, 400) => Cursor incorrecto de entrada (400)
0
exec(1, -2) => Cursor incorrecto de entrada (-2)
0
exec(1, 99999999999) => Cursor incorrecto de entrada (99999999999)
0
daxsql kept: true
fetch(0) => daxdb_fetch. Cursor incorrecto a 0.
<br>11 {"left":"alone"}
fetch(abc) => daxdb_fetch. Cursor incorrecto a 0.
<br>11 {"left":"alone"}
fetch(398) => daxdb_fetch. Cursor2 (398) no corresponde al proceso (0)
12 {"left":"alone"}
fetch(400) => daxdb_fetch. Cursor2 (400) no corresponde al proceso (0)
12 {"left":"alone"}
fetch(-1) => daxdb_fetch. Cursor2 (-1) no corresponde al proceso (0)
12 {"left":"alone"}
diccio=[]
  9: earlier
  0: n~N~len
  1: code~A~len
  2: amount~A~len
  3: ratio~N~len
  4: note~A~len
no columns: [] []
wide: rc=-1 txt=Superado numero maximo MDEF ODBC (1201 columnas, maximo 1200) fetch=10
1200: rc=0 fetch=[] last=1200
== postgresql
new=1 same=1
free 5: 5 fetch=[] {"code":"a"}
exec(2, 5) => Cursor1 (5) no corresponde al proceso (2)
0
exec(1, 400) => Cursor incorrecto de entrada (400)
0
exec(1, -2) => Cursor incorrecto de entrada (-2)
0
exec(1, 99999999999) => Cursor incorrecto de entrada (99999999999)
0
daxsql kept: true
fetch(0) => daxdb_fetch. Cursor incorrecto a 0.
<br>11 {"left":"alone"}
fetch(abc) => daxdb_fetch. Cursor incorrecto a 0.
<br>11 {"left":"alone"}
fetch(398) => daxdb_fetch. Cursor2 (398) no corresponde al proceso (0)
12 {"left":"alone"}
fetch(400) => daxdb_fetch. Cursor2 (400) no corresponde al proceso (0)
12 {"left":"alone"}
fetch(-1) => daxdb_fetch. Cursor2 (-1) no corresponde al proceso (0)
12 {"left":"alone"}
diccio=[]
  9: earlier
  0: n~N~len
  1: code~A~len
  2: amount~A~len
  3: ratio~A~len
  4: note~A~len
no columns: [] []
wide: rc=-1 txt=Superado numero maximo MDEF ODBC (1201 columnas, maximo 1200) fetch=10
1200: rc=0 fetch=[] last=1200
== sqlserver
new=1 same=1
free 5: 5 fetch=[] {"code":"a"}
exec(2, 5) => Cursor1 (5) no corresponde al proceso (2)
0
exec(1, 400) => Cursor incorrecto de entrada (400)
0
exec(1, -2) => Cursor incorrecto de entrada (-2)
0
exec(1, 99999999999) => Cursor incorrecto de entrada (99999999999)
0
daxsql kept: true
fetch(0) => daxdb_fetch. Cursor incorrecto a 0.
<br>11 {"left":"alone"}
fetch(abc) => daxdb_fetch. Cursor incorrecto a 0.
<br>11 {"left":"alone"}
fetch(398) => daxdb_fetch. Cursor2 (398) no corresponde al proceso (0)
12 {"left":"alone"}
fetch(400) => daxdb_fetch. Cursor2 (400) no corresponde al proceso (0)
12 {"left":"alone"}
fetch(-1) => daxdb_fetch. Cursor2 (-1) no corresponde al proceso (0)
12 {"left":"alone"}
diccio=[]
  9: earlier
  0: n~A~len
  1: code~A~len
  2: amount~N~len
  3: ratio~A~len
  4: note~A~len
no columns: [] []
wide: rc=-1 txt=Superado numero maximo MDEF SQL-SERVER (1201 columnas, maximo 1200) fetch=10
1200: rc=-1 fetch=[10] last=none
