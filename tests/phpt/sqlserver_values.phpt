--TEST--
SQL Server through DB-Library: typed columns and their NULLs, the "0.00" rule, dates whole, image and over-long values, cp1252 and OEM bytes, the session statements of a cursor
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$tds = ketu_start_tds(<<<'SQL'
CREATE TABLE tipos (id int, nombre varchar(20), importe decimal(10,2), cantidad numeric(12,3),
  alta datetime, corto smalldatetime, activo bit, saldo money, f float, n nvarchar(10), notas text,
  foto image, s smallint, c char(6));
INSERT INTO tipos VALUES (1, 'Ana  ', 1234.50, -7.125, '2024-02-29 13:45:30.123', '2024-02-29 13:45', 1, 12.3456,
  1.5, 'caf' || char(233), 'long text', x'0102', 7, 'ab');
INSERT INTO tipos VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO tipos VALUES (3, '', 0, 0, '1899-12-31 00:00:00', '1900-01-01 00:00', 0, 0, 0, '', '', NULL, 0, '');
CREATE TABLE largos (id int, v varchar(6000));
INSERT INTO largos VALUES (5000, printf('%.5000c', 'x'));
INSERT INTO largos VALUES (5001, printf('%.5000c', 'x') || 'y');
INSERT INTO largos VALUES (5002, printf('%.5000c', 'x') || 'yz');
SQL);
if (!$tds) die("the TDS stand-in cannot run here\n");
$page = <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select * from tipos order by id");
echo "exec: rc=$daxrc txt=[$daxtxt]\n";
while (daxdb_fetch($c, $row) === "") {
    $row['n'] = bin2hex($row['n']);
    echo json_encode($row), "\n";
}
echo "end: ", json_encode($row), "\n";
daxdb_diccio($c, $d);
foreach ($d as $k => $v) echo "  $k: $v\n";
daxdb_exec($s, $c, "select id, v from largos order by id");
while (daxdb_fetch($c, $row) === "")
    echo $row['id'], ": ", strlen($row['v']) > 100 ? strlen($row['v']) . " bytes, ends " . substr($row['v'], -2) : $row['v'], "\n";
PHP;
$root = ketu_root();
$r = ketu_php($root, $page, $tds['env']);
echo $r['out'], $r['err'];
// A session's cursor sends its session statements on its own connection.
preg_match_all('/nuevo_cursor\. (?:rc=\d+ \[.*\]|Cursor abierto .*|dbopen \(.*\)|cambio dbansitooem)/', ketu_tmp($root, 'f1.log'), $m);
echo implode("\n", array_unique(preg_replace(['/glogin=\d+/', '/:\d+/'], ['glogin=N', ':PORT'], $m[0]))), "\n";
ketu_rm($root);

echo "-- WWW_ANSITOOEM and an isolation level\n";
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select n from tipos where id = 1");
daxdb_fetch($c, $row);
echo bin2hex($row['n']), "\n";
PHP, $tds['env'] + ['WWW_ANSITOOEM' => '1', 'WWW_ISOLATION' => 'READ UNCOMMITTED']);
echo $r['out'], $r['err'];
preg_match_all('/nuevo_cursor\. (?:rc=\d+ \[set TRANS.*\]|cambio dbansitooem)|revisa oem: .*/', ketu_tmp($root, 'f1.log'), $m);
echo implode("\n", str_replace(["\xE9", "\x82"], ['<e9>', '<82>'], $m[0])), "\n";
ketu_rm($root);
ketu_stop_tds($tds);
?>
--EXPECT--
exec: rc=0 txt=[]
{"id":"1","nombre":"Ana","importe":"1234.50","cantidad":"-7.125","alta":"Feb 29 2024  1:45:30:123PM","corto":"Feb 29 2024  1:45:00:000PM","activo":"1","saldo":"12.3456","f":"1.5","n":"636166e9","notas":"long text","foto":"Error. Campo [foto] tipo imagen. Leer con dax_lee_grafico.","s":"7","c":"ab"}
{"id":"2","nombre":"","importe":"","cantidad":"","alta":"","corto":"","activo":"","saldo":"","f":"","n":"","notas":"","foto":"Error. Campo [foto] tipo imagen. Leer con dax_lee_grafico.","s":"","c":""}
{"id":"3","nombre":"","importe":"","cantidad":"0.000","alta":"Dec 31 1899 12:00:00:000AM","corto":"Jan  1 1900 12:00:00:000AM","activo":"0","saldo":"0.0000","f":"0","n":"","notas":"","foto":"Error. Campo [foto] tipo imagen. Leer con dax_lee_grafico.","s":"0","c":""}
end: {"id":"","nombre":"","importe":"","cantidad":"","alta":"","corto":"","activo":"","saldo":"","f":"","n":"","notas":"","foto":"","s":"","c":""}
  0: id~A~4
  1: nombre~A~20
  2: importe~N~9
  3: cantidad~N~9
  4: alta~A~8
  5: corto~A~4
  6: activo~A~1
  7: saldo~A~8
  8: f~A~8
  9: n~A~10
  10: notas~A~2147483647
  11: foto~A~2147483647
  12: s~A~2
  13: c~A~6
5000: 5000 bytes, ends xx
5001: 5001 bytes, ends xy
5002: Error. Campo [v] longitud (5002) supera MAX_ITEM_BUFFER_SIZE (5001).
nuevo_cursor. dbopen (127.0.0.1:PORT)
nuevo_cursor. Cursor abierto (127.0.0.1:PORT/ketudb)
nuevo_cursor. rc=1 [use [ketudb]]
nuevo_cursor. rc=1 [set dateformat dmy]
-- WWW_ANSITOOEM and an isolation level
63616682
nuevo_cursor. rc=1 [set TRANSACTION ISOLATION LEVEL READ UNCOMMITTED]
nuevo_cursor. cambio dbansitooem
revisa oem: [caf<e9>]  [caf<82>]