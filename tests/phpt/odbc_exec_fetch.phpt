--TEST--
Exec and fetch on SQLite and PostgreSQL (ODBC and the Oracle layer) and SQL Server: rows, trimming, NULLs, "10" after the end, the globals
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE merko_cli (identi integer, codigo char(6), nombre varchar(40), saldo decimal(10,2), nota varchar(200));
INSERT INTO merko_cli VALUES (1, 'C1', 'Ana', 7, NULL);
INSERT INTO merko_cli VALUES (2, 'C2', 'Luis', -3, 'x');
INSERT INTO merko_cli VALUES (3, 'C3', ' Eva', 12, '  dos  ');
SQL, true, true);
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "   select identi, codigo, nombre, nota from merko_cli order by identi");
echo "cursor=$c daxsql=[$daxsql] daxtxt=[$daxtxt] daxrc=", var_export($daxrc, true), "\n";
$row = "not an array";
while (($rc = daxdb_fetch($c, $row)) === "") echo json_encode($row), "\n";
echo "end=$rc ", json_encode($row), " again=", daxdb_fetch($c, $row), "\n";
// The caller's other keys stay; a copy of the array is never written through.
$row = ["mine" => "kept"];
$copy = $row;
daxdb_exec($s, $c, "select nombre from merko_cli where identi = 2");
daxdb_fetch($c, $row);
echo json_encode($row), " copy=", json_encode($copy), "\n";
// A statement that returns no row and no columns is a success, also when it touches nothing.
daxdb_exec($s, $c, "update merko_cli set nota = 'y' where identi = 99");
echo "update daxtxt=[$daxtxt] daxrc=$daxrc fetch=", daxdb_fetch($c, $row), "\n";
PHP);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
cursor=1 daxsql=[select identi, codigo, nombre, nota from merko_cli order by identi] daxtxt=[] daxrc=0
{"identi":"1","codigo":"C1","nombre":"Ana","nota":""}
{"identi":"2","codigo":"C2","nombre":"Luis","nota":"x"}
{"identi":"3","codigo":"C3","nombre":" Eva","nota":"  dos"}
end=10 {"identi":"","codigo":"","nombre":"","nota":""} again=10
{"mine":"kept","nombre":"Luis"} copy={"mine":"kept"}
update daxtxt=[] daxrc=0 fetch=10
== postgresql
cursor=1 daxsql=[select identi, codigo, nombre, nota from merko_cli order by identi] daxtxt=[] daxrc=0
{"identi":"1","codigo":"C1","nombre":"Ana","nota":""}
{"identi":"2","codigo":"C2","nombre":"Luis","nota":"x"}
{"identi":"3","codigo":"C3","nombre":" Eva","nota":"  dos"}
end=10 {"identi":"","codigo":"","nombre":"","nota":""} again=10
{"mine":"kept","nombre":"Luis"} copy={"mine":"kept"}
update daxtxt=[] daxrc=0 fetch=10
== sqlserver
cursor=1 daxsql=[select identi, codigo, nombre, nota from merko_cli order by identi] daxtxt=[] daxrc=0
{"identi":"1","codigo":"C1","nombre":"Ana","nota":""}
{"identi":"2","codigo":"C2","nombre":"Luis","nota":"x"}
{"identi":"3","codigo":"C3","nombre":" Eva","nota":"  dos"}
end=10 {"identi":"","codigo":"","nombre":"","nota":""} again=10
{"mine":"kept","nombre":"Luis"} copy={"mine":"kept"}
update daxtxt=[] daxrc=0 fetch=10
== oracle-sqlite
cursor=1 daxsql=[select identi, codigo, nombre, nota from merko_cli order by identi] daxtxt=[] daxrc=0
{"identi":"1","codigo":"C1","nombre":"Ana","nota":""}
{"identi":"2","codigo":"C2","nombre":"Luis","nota":"x"}
{"identi":"3","codigo":"C3","nombre":" Eva","nota":"  dos"}
end=10 {"identi":"","codigo":"","nombre":"","nota":""} again=10
{"mine":"kept","nombre":"Luis"} copy={"mine":"kept"}
update daxtxt=[] daxrc=0 fetch=10
== oracle-postgresql
cursor=1 daxsql=[select identi, codigo, nombre, nota from merko_cli order by identi] daxtxt=[] daxrc=0
{"identi":"1","codigo":"C1","nombre":"Ana","nota":""}
{"identi":"2","codigo":"C2","nombre":"Luis","nota":"x"}
{"identi":"3","codigo":"C3","nombre":" Eva","nota":"  dos"}
end=10 {"identi":"","codigo":"","nombre":"","nota":""} again=10
{"mine":"kept","nombre":"Luis"} copy={"mine":"kept"}
update daxtxt=[] daxrc=0 fetch=10
