--TEST--
daxdb_exec refuses a statement holding a NUL byte before any product sees it (SQLite, PostgreSQL, SQL Server, the Oracle layer, the AS/400 link): $daxrc -1, nothing changed, the cursor's earlier rows gone
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE nt (id integer, nombre varchar(20));
INSERT INTO nt VALUES (1, 'uno');
INSERT INTO nt VALUES (2, 'dos');
INSERT INTO nt VALUES (99, 'nn');
SQL, true, true, true);
function after_backend($name, $root) {
    echo "sql.log entries: ", substr_count(ketu_tmp($root, 'sql.log'), "sql: "), "\n";
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
function nt($s) {
    $c = daxdb_exec($s, "0", "select id, nombre from nt order by id");
    $out = [];
    while (daxdb_fetch($c, $row) === "") $out[] = implode(':', array_values($row));
    return implode(' ', $out);
}
$cases = [
    'DELETE cut before WHERE' => "DELETE FROM nt\0 WHERE id = 99",
    'UPDATE cut before WHERE' => "UPDATE nt SET nombre = 'x'\0 WHERE id = 99",
    'NUL first' => "\0DELETE FROM nt",
    'NUL last' => "select id from nt\0",
    'NUL in a literal' => "select id from nt where nombre = 'u\0no'",
    'transaction control' => "BEGIN TRANSACTION\0 DELETE FROM nt",
];
foreach ($cases as $what => $sql) {
    // The cursor holds rows of an earlier statement: none of them may come out after.
    $c = daxdb_exec($s, "0", "select id from nt order by id");
    $r = daxdb_exec($s, $c, $sql);
    printf("%-24s %s rc=%d sql=[%s] txt=[%s] fetch=%s\n", $what, $r === $c ? 'same cursor' : "cursor $r", $daxrc,
           $daxsql, $daxtxt, var_export(daxdb_fetch($c, $row), true));
}
// Nor does the dictionary describe the earlier statement's columns.
$c = daxdb_exec($s, "0", "select id, nombre from nt");
daxdb_exec($s, $c, "select id\0 from nt");
$d = [];
daxdb_diccio($c, $d);
echo "dictionary: ", count($d), " entries\n";
echo "rows: ", nt($s), "\n";
daxdb_exec($s, "0", "DELETE FROM nt WHERE id = 99");
echo "then: rc=$daxrc rows: ", nt($s), "\n";
PHP);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
== postgresql
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
== sqlserver
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
== oracle-sqlite
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
== oracle-postgresql
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
== as400
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
== as400-ebcdic
DELETE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 14: no se ejecuta] fetch='10'
UPDATE cut before WHERE  same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 26: no se ejecuta] fetch='10'
NUL first                same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 0: no se ejecuta] fetch='10'
NUL last                 same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
NUL in a literal         same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 35: no se ejecuta] fetch='10'
transaction control      same cursor rc=-1 sql=[] txt=[Sentencia con un byte nulo en la posicion 17: no se ejecuta] fetch='10'
dictionary: 0 entries
rows: 1:uno 2:dos 99:nn
then: rc=0 rows: 1:uno 2:dos
sql.log entries: 0
