--TEST--
AS/400 link: statements over several batches, end of data, TOP, the dictionary, columns wider than a value's 5,000 bytes, errors, commands, accented text, with translation and shift on and off
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$fixture = <<<'SQL'
CREATE TABLE clientes (identi INTEGER PRIMARY KEY, nombre TEXT, ciudad TEXT, saldo REAL);
INSERT INTO clientes VALUES (1, 'Ana', 'Madrid', 12.5), (2, 'Bea', 'Lugo', -3.25), (3, 'Carla', NULL, 0),
  (4, 'Dani', 'Vigo', 100), (5, 'Eva', 'Leon', 0.05), (6, 'Fito', 'Soria', 7), (7, 'Gema', 'Jaen', 1234.5);
CREATE TABLE largos (identi INTEGER PRIMARY KEY, texto TEXT, despues TEXT);
INSERT INTO largos VALUES (1, substr(replace(hex(zeroblob(3000)), '0', 'ab'), 1, 6000) || 'z', 'fin'),
  (2, 'corto', 'otro'), (3, substr(replace(hex(zeroblob(3000)), '0', 'cd'), 1, 5000), 'tras');
SQL;
$page = AS400_ROWS . <<<'PHP'
$s = daxdb_sesion();
echo "ping=", daxdb_ping($s), " again=", daxdb_ping($s), "\n";
$c = daxdb_exec($s, "0", "SELECT identi, nombre, ciudad, saldo FROM MERKO_CLIENTES ORDER BY identi");
echo "rc=$daxrc txt=[$daxtxt]\n", rows($c), "\n";
echo "after end: ", var_export(daxdb_fetch($c, $row), true), " ", json_encode($row), "\n";
daxdb_diccio($c, $d);
echo implode(' ', $d), "\n";
// A column of 6,001 characters: each value cut to 5,000, the next column read right.
$w = daxdb_exec($s, "0", "SELECT identi, texto, despues FROM MERKO_LARGOS ORDER BY identi");
while (daxdb_fetch($w, $row) === "")
    echo "wide: ", strlen($row['TEXTO']), " ", substr($row['TEXTO'], 0, 4), "..", substr($row['TEXTO'], -2), " [", $row['DESPUES'], "]\n";
daxdb_diccio($w, $dw);
echo "wide: rc=$daxrc ", implode(" ", $dw), "\n";
$c = daxdb_exec($s, $c, "SELECT TOP 3 nombre FROM MERKO_CLIENTES ORDER BY identi");
echo "top: ", str_replace("\n", ' ', rows($c)), "\n";
daxdb_exec($s, "0", "BEGIN TRANSACTION");
echo "begin: rc=$daxrc sql=[$daxsql]\n";
daxdb_exec($s, $c, "INSERT INTO MERKO_CLIENTES (identi, nombre, ciudad) VALUES (8, '\xF1and\xFA \x80', '\xE1\xFC')");
echo "insert: rc=$daxrc\n";
$c = daxdb_exec($s, $c, "SELECT nombre, ciudad FROM MERKO_CLIENTES WHERE nombre = '\xF1and\xFA \x80'");
daxdb_fetch($c, $row);
echo "accents: ", bin2hex($row['NOMBRE']), " ", bin2hex($row['CIUDAD']), "\n";
$c = daxdb_exec($s, $c, "SELECT nombre FROM MERKO_NADA");
echo "error: rc=$daxrc txt=[$daxtxt] fetch=", var_export(daxdb_fetch($c, $row), true), "\n";
echo "cmd: ", var_export(daxdb_cmd($s, "ECHO hola \xF1"), true), " [", bin2hex($daxtxt), "] $daxrc\n";
echo "cmd ok: ", var_export(daxdb_cmd($s, "UPDATE clientes SET ciudad = 'X' WHERE identi = 1"), true), " [$daxtxt] $daxrc\n";
echo "cmd bad: ", daxdb_cmd($s, "UPDATE nada SET x = 1"), " [$daxtxt] $daxrc\n";
echo "cls: ", var_export(daxdb_cls($s, "todo"), true), "\n";
// A NUL byte would cut the command short of the length its frame states: not sent.
echo "cmd nul: ", var_export(daxdb_cmd($s, "UPDATE clientes SET ciudad = 'Y'\0 WHERE identi = 2"), true),
     var_export(daxdb_cls($s, "to\0do"), true);
$c = daxdb_exec($s, $c, "SELECT nombre FROM MERKO_CLIENTES WHERE ciudad = 'Y'");
echo " changed: ", str_replace("\n", ' ', rows($c)), "\n";
echo "long: ", var_export(daxdb_cmd("12345678901", "x"), true), var_export(daxdb_cls("12345678901", "x"), true), var_export(daxdb_ping("12345678901"), true), "\n";
PHP;
$outputs = [];
foreach ([['ebcdic' => '0', 'compri' => '', 'shift' => ''], ['ebcdic' => '1', 'compri' => '', 'shift' => ''],
          ['ebcdic' => '1', 'compri' => '1', 'shift' => ''], ['ebcdic' => '1', 'compri' => '1', 'shift' => '0x07']] as $case) {
    $shift = $case['shift'] === '' ? [] : ['KETU_LINK_SHIFT' => $case['shift']];
    $s = as400_start($fixture, ['batch' => 2], $shift);
    $r = as400_page($s, $page, ['WWW_EBCDIC' => $case['ebcdic'], 'WWW_COMPRI' => $case['compri']] + $shift,
                    );
    as400_stop($s);
    $outputs[] = preg_replace('~/\S+/ketu-child-\w+\.php~', 'PAGE', $r['out']);
    if (!str_contains($r['sql.log'], "dberr: -204  [no such table: NADA]\nsql: [SELECT nombre FROM NADA]\n"))
        echo "sql.log of ", json_encode($case), ": ", $r['sql.log'], "\n";
}
echo $outputs[0];
foreach ($outputs as $i => $o) if ($o !== $outputs[0]) echo "case $i differs:\n$o\n";
// A module and a listener that disagree on the shift cannot talk.
$s = as400_start($fixture, [], ['KETU_LINK_SHIFT' => '9']);
$r = as400_page($s, '$s = daxdb_sesion(); echo daxdb_ping($s), "\n"; daxdb_exec($s, "0", "SELECT 1 FROM MERKO_CLIENTES"); echo $daxrc, "\n";',
                ['WWW_EBCDIC' => '1', 'WWW_COMPRI' => '1']);
as400_stop($s);
echo "mismatched shift: ", str_replace("\n", ' ', $r['out']), "\n";
?>
--EXPECTF--
ping=0 again=0
rc=0 txt=[]
1|Ana|Madrid|12.50
2|Bea|Lugo|-0003.25
3|Carla||0.00
4|Dani|Vigo|100.00
5|Eva|Leon|0.05
6|Fito|Soria|7.00
7|Gema|Jaen|1234.50
fetch='10'
after end: '10' {"IDENTI":"","NOMBRE":"","CIUDAD":"","SALDO":""}
IDENTI~496~1~0 NOMBRE~452~5~0 CIUDAD~452~6~0 SALDO~484~6~2
wide: 5000 abab..ab [fin]
wide: 5 cort..to [otro]
wide: 5000 cdcd..cd [tras]
wide: rc=0 IDENTI~496~1~0 TEXTO~452~6001~0 DESPUES~452~4~0
top: Ana Bea Carla fetch='10'
begin: rc=0 sql=[]
insert: rc=0
accents: f1616e64fa2080 e1fc
error: rc=-204 txt=[no such table: NADA] fetch='10'
cmd: '0' [686f6c6120f1] 1
cmd ok: '0' [] 0
cmd bad: 0 [no such table: nada] 1
cls: NULL
cmd nul: NULLNULL changed: fetch='10'
long: 
Warning: Sesion pasa de la maxima longitud in PAGE on line %d
false
Warning: Sesion pasa de la maxima longitud in PAGE on line %d
false
Warning: Sesion pasa de la maxima longitud in PAGE on line %d
'1'
mismatched shift: 0 -9996 
