--TEST--
A released cursor's area and statement serve the next session clean: no pending rows, bound columns, error or text of the last owner; on the shared connection and on connections kept per cursor number
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE t (n integer, code varchar(12), note varchar(300));
INSERT INTO t VALUES (1, 'uno', 'primera'), (2, 'dos', 'segunda'), (3, 'tres', 'tercera');
SQL, true);
$page = <<<'PHP'
// The last owner leaves a result half read, a wide value and a failed statement.
$a = daxdb_sesion();
$wide = daxdb_exec($a, "0", "select n, code, note, note as again, code as more from t order by n");
daxdb_fetch($wide, $row);
$failed = daxdb_exec($a, "0", "select * from nosuch");
echo "last owner: cursors $wide and $failed, rc=", json_encode($daxrc !== 0), "\n";
daxdb_end($a);
// The next session gets the same cursor numbers, fresh.
$b = daxdb_sesion();
$c1 = daxdb_exec($b, "0", "select code from t where n = 2");
$c2 = daxdb_exec($b, "0", "select n from t where n = 3");
echo "next: cursors $c1 and $c2, rc=$daxrc txt=[$daxtxt]\n";
foreach ([$c1, $c2] as $c) {
    $rows = $row = [];
    while (daxdb_fetch($c, $row) === '') $rows[] = $row;
    echo "cursor $c: ", json_encode($rows), " then ", json_encode($row), "\n";
}
daxdb_end($b);
PHP;
echo "--- shared connection\n";
ketu_each_backend($backends, $page);
// Each cursor number keeps its own connection and statement from one opening to the next.
echo "--- a connection per cursor number, kept\n";
ketu_each_backend(array_diff_key($backends, ['sqlserver' => true]), $page, [],
                  ['WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '0', 'WWW_GLOBAL' => '3', 'WWW_CURSOR' => '5']);
ketu_drop_backends($backends);
?>
--EXPECT--
--- shared connection
== sqlite
last owner: cursors 1 and 2, rc=true
next: cursors 1 and 2, rc=0 txt=[]
cursor 1: [{"code":"dos"}] then {"code":""}
cursor 2: [{"n":"3"}] then {"n":""}
== postgresql
last owner: cursors 1 and 2, rc=true
next: cursors 1 and 2, rc=0 txt=[]
cursor 1: [{"code":"dos"}] then {"code":""}
cursor 2: [{"n":"3"}] then {"n":""}
== sqlserver
last owner: cursors 1 and 2, rc=true
next: cursors 1 and 2, rc=0 txt=[]
cursor 1: [{"code":"dos"}] then {"code":""}
cursor 2: [{"n":"3"}] then {"n":""}
--- a connection per cursor number, kept
== sqlite
last owner: cursors 1 and 2, rc=true
next: cursors 1 and 2, rc=0 txt=[]
cursor 1: [{"code":"dos"}] then {"code":""}
cursor 2: [{"n":"3"}] then {"n":""}
== postgresql
last owner: cursors 1 and 2, rc=true
next: cursors 1 and 2, rc=0 txt=[]
cursor 1: [{"code":"dos"}] then {"code":""}
cursor 2: [{"n":"3"}] then {"n":""}
