--TEST--
Oracle layer: every statement but a SELECT is committed when daxdb_exec returns (another connection sees it), an UPDATE of no row succeeds, an error mid-page is reported and the statements after it run, the trace lines, WWW_DESARROLLO and WWW_ORA_NLS
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_oracle_backends(<<<'SQL'
CREATE TABLE cuentas (k integer, nombre varchar(20));
INSERT INTO cuentas VALUES (1, 'uno');
INSERT INTO cuentas VALUES (2, 'dos');
SQL);
// What a connection of its own reads, outside the page's logon.
function seen_elsewhere(array $b, string $sql): string {
    if (isset($b['file'])) return trim(ketu_sh('sqlite3 ' . escapeshellarg($b['file']) . ' ' . escapeshellarg($sql))[1]);
    return trim(ketu_pg_psql($b['db'], $sql));
}
$page = <<<'PHP'
$s = daxdb_sesion();
daxdb_informa($s, "REQUEST_URI", "/pagina.php", "");
$c = daxdb_exec($s, "0", "insert into cuentas values (3, 'tres')");
echo "insert rc=$daxrc txt=[$daxtxt]\n";
fgets(STDIN);
$c = daxdb_exec($s, $c, "update cuentas set nombre = 'TRES' where k = 3");
echo "update rc=$daxrc fetch=", daxdb_fetch($c, $row), "\n";
$c = daxdb_exec($s, $c, "update cuentas set nombre = 'x' where k = 99");
echo "update of no row rc=$daxrc txt=[$daxtxt]\n";
$c = daxdb_exec($s, $c, "insert into no_such_table values (1)");
echo "error: sql=[$daxsql] rc_nonzero=", json_encode($daxrc !== 0), " txt_names_table=",
     json_encode(stripos($daxtxt, 'no_such_table') !== false), " fetch=", daxdb_fetch($c, $row), "\n";
$c = daxdb_exec($s, $c, "delete from cuentas where k = 1");
echo "after the error rc=$daxrc txt=[$daxtxt]\n";
$c2 = daxdb_exec($s, "0", "select k, nombre from cuentas order by k");
while (daxdb_fetch($c2, $row) === "") echo json_encode($row), "\n";
echo "fetch after the end: ", daxdb_fetch($c2, $row), " ", json_encode($row), "\n";
PHP;
$lines = [
    "nuevo_cursor. oracle\n",
    "(ORA-0)daxdb_exec. Cursor=[1] [insert into cuentas values (3, 'tres')])\n",
    "daxdb_exec. oparse-ini. cursor[1].area->ssql(insert into cuentas values (3, 'tres'))\n",
    "daxdb_exec. oparse-ok. cursor[1].area->ssql(insert into cuentas values (3, 'tres'))\n",
    "daxdb_exec. oexec-ok. cursor[1].area->ssql(insert into cuentas values (3, 'tres'))\n",
    "daxdb_exec. *2* cursor[1].area->cda.ft!=FT_SELECT\n",
    "daxdb_exec. oexec-ok. icursor(1), saux(commit work)\n",
    "daxdb_exec. icursor(1). FINAL\n",
    "daxdb_exec. describe_define_oracle-fin. cursor[2].area->ssql(select k, nombre from cuentas order by k), cursor[2].area->ncol(2)\n",
    "describe_define_oracle. *a* cursor[2].area->sql_def[0].nombre(k), dbtype(2), dsize(",
    "daxdb_fecth. revisa cursor[2].area->cda.rc(0)\n",
    "daxdb_fecth. columnas: 2\n",
    "obtiene [nombre] [dos] \n",
    "daxdb_fecth. error ofetch cursor[2].area->cda.rc(1403), NO_DATA_FOUND(1403), NULL_VALUE_RETURNED(1405)\n",
    "daxdb_fecth. revisa cursor[2].area->cda.rc(1403)\n",
];
foreach ($backends as $name => $b) {
    echo "== $name\n";
    $root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
    $child = ketu_start($root, $page, $b['env'], true);
    echo fgets($child[1][1]);
    echo "seen by another connection: ", seen_elsewhere($b, "select nombre from cuentas where k = 3"), "\n";
    fwrite($child[1][0], "\n");
    $r = ketu_finish($child);
    echo $r['out'], $r['err'], "rc={$r['rc']}\n";
    echo "seen by another connection: ", str_replace("\n", ",", seen_elsewhere($b, "select nombre from cuentas order by k")), "\n";
    $log = implode('', array_map('file_get_contents', glob("$root/tmp/f*.log")));
    foreach ($lines as $line) if (strpos($log, $line) === false) echo "missing trace line: ", json_encode($line), "\n";
    // A driver that prepares on the server refuses the statement at its parse, another at its execute.
    echo "failure traced: ", preg_match('/^daxdb_exec\. o(parse|exec)-err\. cursor\[1\]\.area->ssql\(insert into no_such_table values \(1\)\)$/m', $log), "\n";
    $sql = ketu_tmp($root, 'sql.log');
    echo "sql.log: ", json_encode(preg_match('/^oci_error_cursor\. Error de Oracle\. rc\(-?\d+\), msg ->.*no_such_table/mi', $sql) === 1), " ",
         json_encode(str_contains($sql, "\nsql -> insert into no_such_table values (1)\n\n")), " ",
         json_encode(str_contains($sql, "programa: [/pagina.php]")), " entries=", substr_count($sql, "programa: ["), "\n";
    ketu_rm($root);
}

echo "-- WWW_DESARROLLO 1 shows the error in the page\n";
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select * from no_such_table");
echo "\nrc_nonzero=", json_encode($daxrc !== 0), "\n";
PHP, [], ['WWW_DESARROLLO' => '1']);

echo "-- WWW_ORA_NLS runs at every cursor opening; one that fails is reported and the page goes on\n";
foreach ($backends as $name => $b) {
    $pg = !isset($b['file']);
    $root = ketu_root();
    $r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", getenv('CHECK'));
echo "rc=$daxrc ", daxdb_fetch($c, $row), json_encode($row), "\n";
$c2 = daxdb_exec($s, "0", getenv('CHECK'));
echo "second cursor rc=$daxrc ", daxdb_fetch($c2, $row), json_encode($row), "\n";
PHP, $b['env'] + ($pg ? ['WWW_ORA_NLS' => "SET application_name = 'ketu_ora'", 'CHECK' => "select cast(current_setting('application_name') as varchar(20)) as app"]
                     : ['WWW_ORA_NLS' => "not a statement", 'CHECK' => "select 'kept' as app"]));
    echo "== $name\n", $r['out'], $r['err'], "sql.log entries: ", substr_count(ketu_tmp($root, 'sql.log'), "sql -> " . ($pg ? "SET" : "not a statement")), "\n";
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECT--
== oracle-sqlite
insert rc=0 txt=[]
seen by another connection: tres
update rc=0 fetch=10
update of no row rc=0 txt=[]
error: sql=[insert into no_such_table values (1)] rc_nonzero=true txt_names_table=true fetch=10
after the error rc=0 txt=[]
{"k":"2","nombre":"dos"}
{"k":"3","nombre":"TRES"}
fetch after the end: 10 {"k":"","nombre":""}
rc=0
seen by another connection: dos,TRES
failure traced: 1
sql.log: true true true entries=1
== oracle-postgresql
insert rc=0 txt=[]
seen by another connection: tres
update rc=0 fetch=10
update of no row rc=0 txt=[]
error: sql=[insert into no_such_table values (1)] rc_nonzero=true txt_names_table=true fetch=10
after the error rc=0 txt=[]
{"k":"2","nombre":"dos"}
{"k":"3","nombre":"TRES"}
fetch after the end: 10 {"k":"","nombre":""}
rc=0
seen by another connection: dos,TRES
failure traced: 1
sql.log: true true true entries=1
-- WWW_DESARROLLO 1 shows the error in the page
== oracle-sqlite

oci_error_cursor. Error de Oracle. rc(1), msg -> [SQLite]no such table: no_such_table (1)
<br>sql -> select * from no_such_table


rc_nonzero=true
== oracle-postgresql

oci_error_cursor. Error de Oracle. rc(1), msg -> ERROR: relation "no_such_table" does not exist;
Error while executing the query
<br>sql -> select * from no_such_table


rc_nonzero=true
-- WWW_ORA_NLS runs at every cursor opening; one that fails is reported and the page goes on
== oracle-sqlite
rc=0 {"app":"kept"}
second cursor rc=0 {"app":"kept"}
sql.log entries: 2
== oracle-postgresql
rc=0 {"app":"ketu_ora"}
second cursor rc=0 {"app":"ketu_ora"}
sql.log entries: 0
