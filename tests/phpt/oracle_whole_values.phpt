--TEST--
Oracle layer: character values come back whole up to 5,000 bytes whatever size the driver describes, longer ones cut at 5,000 with a session-log line
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$parts = '';
for ($i = 1; $i <= 60; $i++) $parts .= sprintf("INSERT INTO parts VALUES (%d, 'item-%02d');\n", $i, $i);
$backends = ketu_oracle_backends(<<<SQL
CREATE TABLE w (id integer, nv varchar, v300 varchar(300), tx text, v5 varchar(5));
INSERT INTO w VALUES (1, 'x', 'x', 'x', 'x');
INSERT INTO w VALUES (2, 'short', 'short', 'short', 'ab');
CREATE TABLE parts (id integer, v varchar(10));
$parts
SQL);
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
$c = "0";
// Each size in every column; the unbounded and long columns hold them all, varchar(300)
// up to its size (PostgreSQL refuses more), varchar(5) whatever SQLite keeps in it.
foreach ([10, 256, 280, 301, 4999, 5000, 5001, 6000] as $n) {
    $sent = $value($n);
    $set = "nv = '$sent', tx = '$sent'" . ($n <= 300 ? ", v300 = '$sent'" : "");
    $c = daxdb_exec($s, $c, "update w set $set where id = 1");
    if ($daxrc !== 0) echo "update $n: rc=$daxrc\n";
    daxdb_exec($s, $c, "update w set v5 = '" . $value(10) . "' where id = 1");
    daxdb_exec($s, $c, "select nv, v300, tx, v5, id from w order by id");
    echo "$n: rc=$daxrc";
    daxdb_fetch($c, $row);
    echo " nv=", $check($row['nv'], $sent), " tx=", $check($row['tx'], $sent);
    if ($n <= 300) echo " v300=", $check($row['v300'], $sent);
    $v5 = $row['v5'];
    daxdb_fetch($c, $row);
    echo " v5=", strlen($v5), " then [", $row['nv'], "|", $row['v300'], "|", $row['tx'], "|", $row['v5'], "|", $row['id'], "]\n";
}
// Expressions whose size the driver guesses: literals, casts, an aggregate.
$c2 = daxdb_exec($s, "0", "select '" . $value(280) . "' as l280, '" . $value(6000) . "' as l6000");
daxdb_fetch($c2, $row);
echo "literals: rc=$daxrc ", $check($row['l280'], $value(280)), " ", $check($row['l6000'], $value(6000)), "\n";
daxdb_exec($s, $c2, "select cast('" . $value(6000) . "' as varchar(6000)) as c6000");
daxdb_fetch($c2, $row);
echo "cast: rc=$daxrc ", $check($row['c6000'], $value(6000)), "\n";
$items = [];
for ($i = 1; $i <= 60; $i++) $items[] = sprintf('item-%02d', $i);
daxdb_exec($s, $c2, "select group_concat(v, ',') as g from (select v from parts order by id) p");
if ($daxrc !== 0) daxdb_exec($s, $c2, "select string_agg(v, ',' order by id) as g from parts");
daxdb_fetch($c2, $row);
echo "aggregate: rc=$daxrc ", $check($row['g'], implode(',', $items)), "\n";
daxdb_end($s);
PHP, ['entorno.ini' => "WWW_TEST          2\n"]);
ketu_drop_backends($backends);
?>
--EXPECT--
== oracle-sqlite
10: rc=0 nv=10 ok tx=10 ok v300=10 ok v5=10 then [short|short|short|ab|2]
256: rc=0 nv=256 ok tx=256 ok v300=256 ok v5=10 then [short|short|short|ab|2]
280: rc=0 nv=280 ok tx=280 ok v300=280 ok v5=10 then [short|short|short|ab|2]
301: rc=0 nv=301 ok tx=301 ok v5=10 then [short|short|short|ab|2]
4999: rc=0 nv=4999 ok tx=4999 ok v5=10 then [short|short|short|ab|2]
5000: rc=0 nv=5000 ok tx=5000 ok v5=10 then [short|short|short|ab|2]
5001: rc=0 nv=5000 ok tx=5000 ok v5=10 then [short|short|short|ab|2]
6000: rc=0 nv=5000 ok tx=5000 ok v5=10 then [short|short|short|ab|2]
literals: rc=0 280 ok 5000 ok
cast: rc=0 5000 ok
aggregate: rc=0 479 ok
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(2) columna [l6000] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(2) columna [c6000] cortada a 5000 de 6000 bytes
== oracle-postgresql
10: rc=0 nv=10 ok tx=10 ok v300=10 ok v5=1 then [short|short|short|ab|2]
256: rc=0 nv=256 ok tx=256 ok v300=256 ok v5=1 then [short|short|short|ab|2]
280: rc=0 nv=280 ok tx=280 ok v300=280 ok v5=1 then [short|short|short|ab|2]
301: rc=0 nv=301 ok tx=301 ok v5=1 then [short|short|short|ab|2]
4999: rc=0 nv=4999 ok tx=4999 ok v5=1 then [short|short|short|ab|2]
5000: rc=0 nv=5000 ok tx=5000 ok v5=1 then [short|short|short|ab|2]
5001: rc=0 nv=5000 ok tx=5000 ok v5=1 then [short|short|short|ab|2]
6000: rc=0 nv=5000 ok tx=5000 ok v5=1 then [short|short|short|ab|2]
literals: rc=0 280 ok 5000 ok
cast: rc=0 5000 ok
aggregate: rc=0 479 ok
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 5001 bytes
daxdb_fetch. icursor=(1) columna [nv] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(1) columna [tx] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(2) columna [l6000] cortada a 5000 de 6000 bytes
daxdb_fetch. icursor=(2) columna [c6000] cortada a 5000 de 6000 bytes
