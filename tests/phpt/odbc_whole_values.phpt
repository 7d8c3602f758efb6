--TEST--
ODBC values come back whole up to 5,000 bytes, longer ones cut at 5,000 with a session-log line, never with stale bytes
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$parts = '';
for ($i = 1; $i <= 60; $i++) $parts .= sprintf("INSERT INTO parts VALUES (%d, 'item-%02d');\n", $i, $i);
$backends = ketu_backends(<<<SQL
CREATE TABLE w (id integer, nv varchar, tx text);
INSERT INTO w VALUES (1, 'x', 'x');
INSERT INTO w VALUES (2, 'short', 'short');
CREATE TABLE parts (id integer, v varchar(10));
$parts
CREATE TABLE narrow (id integer, v varchar(5));
INSERT INTO narrow VALUES (1, 'abc');
INSERT INTO narrow VALUES (2, 'ab');
SQL);
// What each product can hold: SQLite keeps longer text in a varchar(5), NUL bytes in a
// text and blobs (read as X'..' text); PostgreSQL's bytea is a long binary column.
$only = [
    'sqlite' => "UPDATE narrow SET v = 'abcdefghij' WHERE id = 1;
                 CREATE TABLE bin (id integer, b blob, t text);
                 INSERT INTO bin VALUES (1, zeroblob(3000), 'a' || char(0) || 'b');
                 INSERT INTO bin VALUES (2, x'00414243', 'c');",
    'postgresql' => "CREATE TABLE bin (id integer, b bytea, t text);
                     INSERT INTO bin VALUES (1, '\\x00414243'::bytea, 'a');
                     INSERT INTO bin VALUES (2, '\\x00'::bytea, 'c');",
];
foreach ($backends as $name => $b) ketu_backend_sql($b, $only[$name]);
function after_backend($name, $root) {
    preg_match_all('/^daxdb_fetch\. .*cortada.*$/m', ketu_tmp($root, 'f1.log'), $m);
    echo implode("\n", $m[0]), "\n";
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
// Values with cp1252 bytes, so that a stale or converted byte shows.
$value = fn(int $n, string $fill = "abcdefgh\xe9\x80") => substr(str_repeat($fill, intdiv($n, 10) + 1), 0, $n - 1) . "Z";
$check = function (string $got, string $sent) {
    $want = rtrim(substr($sent, 0, 5000), " \r\n");
    return strlen($got) . ($got === $want ? " ok" : " WRONG");
};
$cases = [];
foreach ([4999, 5000, 5001, 5002, 20000] as $n) $cases[$n] = [$value($n), null];
// Far longer than a statement: grown by the database itself.
$cases[100000] = [str_repeat($value(20000), 5), "nv = nv || nv || nv || nv || nv, tx = tx || tx || tx || tx || tx"];
// Blanks where the cut falls are trimmed like any trailing blanks.
$cases['blanks'] = [str_repeat('x', 4990) . str_repeat(' ', 20) . 'y', null];
$c = "0";
foreach ($cases as $label => [$sent, $grow]) {
    foreach ($grow === null ? ["nv = '$sent'", "tx = nv"] : [$grow] as $set) {
        $c = daxdb_exec($s, $c, "update w set $set where id = 1");
        if ($daxrc !== 0) echo "update $label failed: $daxtxt\n";
    }
    daxdb_exec($s, $c, "select nv, tx, id from w order by id");
    daxdb_fetch($c, $row);
    $line = "$label: nv=" . $check($row['nv'], $sent) . " tx=" . $check($row['tx'], $sent);
    daxdb_fetch($c, $row);
    echo $line, " then [", $row['nv'], "|", $row['tx'], "|", $row['id'], "]\n";
}
// Expressions: long literals, and an aggregate longer than the size the driver declares.
$c2 = daxdb_exec($s, "0", "select '" . $value(300) . "' as l300, '" . $value(6000) . "' as l6000");
daxdb_fetch($c2, $row);
echo "literals: ", $check($row['l300'], $value(300)), " ", $check($row['l6000'], $value(6000)), "\n";
$items = [];
for ($i = 1; $i <= 60; $i++) $items[] = sprintf('item-%02d', $i);
daxdb_exec($s, $c2, "select group_concat(v, ',') as g from (select v from parts order by id) p");
if ($daxrc !== 0) daxdb_exec($s, $c2, "select string_agg(v, ',' order by id) as g from parts");
daxdb_fetch($c2, $row);
echo "aggregate: ", $check($row['g'], implode(',', $items)), "\n";
// A declared size the content outgrows, then a short value in the same column.
daxdb_exec($s, $c2, "select v from narrow order by id");
while (daxdb_fetch($c2, $row) === "") echo "narrow: ", json_encode($row['v']), "\n";
// Binary and NUL bytes, a long value before a short one.
daxdb_exec($s, $c2, "select id, b, t from bin order by id");
while (daxdb_fetch($c2, $row) === "") {
    $b = strlen($row['b']) > 20 ? substr($row['b'], 0, 8) . "...(" . strlen($row['b']) . ")" : $row['b'];
    echo "bin: ", $row['id'], " ", json_encode($b), " ", json_encode($row['t']), "\n";
}
daxdb_end($s);
PHP, ['entorno.ini' => "WWW_TEST          2\n"]);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
4999: nv=4999 ok tx=4999 ok then [short|short|2]
5000: nv=5000 ok tx=5000 ok then [short|short|2]
5001: nv=5000 ok tx=5000 ok then [short|short|2]
5002: nv=5000 ok tx=5000 ok then [short|short|2]
20000: nv=5000 ok tx=5000 ok then [short|short|2]
100000: nv=5000 ok tx=5000 ok then [short|short|2]
blanks: nv=4990 ok tx=4990 ok then [short|short|2]
literals: 300 ok 5000 ok
aggregate: 479 ok
narrow: "abcdefghij"
narrow: "ab"
bin: 1 "X'000000...(5000)" "a"
bin: 2 "X'00414243'" "c"
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5002 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5002 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 20000 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 20000 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 100000 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 100000 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5011 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5011 bytes
daxdb_fetch. icursor=(2) columna [l6000] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(2) columna [b] cortada a 5000 de 6003 bytes
== postgresql
4999: nv=4999 ok tx=4999 ok then [short|short|2]
5000: nv=5000 ok tx=5000 ok then [short|short|2]
5001: nv=5000 ok tx=5000 ok then [short|short|2]
5002: nv=5000 ok tx=5000 ok then [short|short|2]
20000: nv=5000 ok tx=5000 ok then [short|short|2]
100000: nv=5000 ok tx=5000 ok then [short|short|2]
blanks: nv=4990 ok tx=4990 ok then [short|short|2]
literals: 300 ok 5000 ok
aggregate: 479 ok
narrow: "abc"
narrow: "ab"
bin: 1 "[grafico]" "a"
bin: 2 "[grafico]" "c"
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5002 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5002 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 20000 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 20000 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 100000 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 100000 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5011 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5011 bytes
daxdb_fetch. icursor=(2) columna [l6000] cortada a 5000 de 6000 bytes
