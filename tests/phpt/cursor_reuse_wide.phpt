--TEST--
A cursor entry released after a wide result (many columns, texts of up to 5,000 bytes, a number, a document column) serves the next session's narrower cursor with its own columns only, on every product that clears just what its cursor wrote
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE t (n integer, code varchar(12));
INSERT INTO t VALUES (1, 'uno'), (2, 'dos');
SQL, true, true);
const TEXTS = 20;
// Texts longer than their declared size on SQLite through ODBC and the Oracle layer (read
// again whole), unbounded elsewhere; each of its own length and letter.
foreach ($backends as $name => $b) {
    $sqlite = !str_ends_with($name, 'postgresql');
    $cols = $values = '';
    for ($i = 1; $i <= TEXTS; $i++) {
        $letter = chr(ord('a') + $i);
        $cols .= ", v$i " . ($sqlite && $name !== 'sqlserver' ? 'varchar(10)' : 'text');
        $values .= $sqlite ? ", substr(replace(hex(zeroblob(2500)), '0', '$letter'), 1, " . (5001 - $i) . ")"
                           : ", repeat('$letter', " . (5001 - $i) . ")";
    }
    ketu_backend_sql($b, "CREATE TABLE w (n integer, f numeric(14,2), d " . ($sqlite ? 'blob' : 'bytea')
                         . "$cols); INSERT INTO w SELECT 7, 123456789.25, NULL$values;");
}
$page = <<<'PHP'
$a = daxdb_sesion();
$c = daxdb_exec($a, "0", "select * from w");
$row = [];
$got = daxdb_fetch($c, $row);
$whole = 0;
for ($i = 1; $i <= 20; $i++) $whole += $row["v$i"] === str_repeat(chr(ord('a') + $i), 5001 - $i);
echo "wide: cursor $c [$got] ", count($row), " columns, n={$row['n']} f={$row['f']} d=", json_encode($row['d']), ", $whole texts whole\n";
daxdb_end($a);
$b = daxdb_sesion();
$c = daxdb_exec($b, "0", "select code from t where n = 2");
$row = $dic = [];
$rows = [];
while (daxdb_fetch($c, $row) === '') $rows[] = $row;
daxdb_diccio($c, $dic);
echo "narrow: cursor $c ", json_encode($rows), " then ", json_encode($row), " ", json_encode($dic), "\n";
daxdb_end($b);
PHP;
ketu_each_backend($backends, $page);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
wide: cursor 1 [] 23 columns, n=7 f=123456789.25 d="", 20 texts whole
narrow: cursor 1 [{"code":"dos"}] then {"code":""} ["code~A~12"]
== postgresql
wide: cursor 1 [] 23 columns, n=7 f=123456789.25 d="[grafico]", 20 texts whole
narrow: cursor 1 [{"code":"dos"}] then {"code":""} ["code~A~12"]
== sqlserver
wide: cursor 1 [] 23 columns, n=7 f=123456789.25 d="Error. Campo [d] tipo imagen. Leer con dax_lee_grafico.", 20 texts whole
narrow: cursor 1 [{"code":"dos"}] then {"code":""} ["code~A~12"]
== oracle-sqlite
wide: cursor 1 [] 23 columns, n=7 f=123456789.25 d="", 20 texts whole
narrow: cursor 1 [{"code":"dos"}] then {"code":""} []
== oracle-postgresql
wide: cursor 1 [] 23 columns, n=7 f=123456789.25 d="", 20 texts whole
narrow: cursor 1 [{"code":"dos"}] then {"code":""} []