--TEST--
ODBC errors: $daxtxt/$daxrc, fetch answers "10", sql.log entries with and without "programa:", refused statements send nothing
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\n", true);
function after_backend($name, $root) {
    $log = ketu_tmp($root, 'sql.log');
    // Entries of failed statements: only the page's own, since these products get no
    // SQL Server session statements.
    $entries = preg_split('/^\d\d\/\d\d\/\d\d \d\d:\d\d:\d\d -{52}\n/m', $log, -1, PREG_SPLIT_NO_EMPTY);
    foreach ($entries as $entry) {
        preg_match('/^sql: .*$/m', $entry, $sql);
        preg_match('/^programa: .*$/m', $entry, $programa);
        printf("entry: %s | %s | %s\n", $sql[0], preg_match('/^nativo=\(\d+\) estado=\(\w{5}\) error=\(/m', $entry) ? 'nativo' : '-',
               $programa[0] ?? 'no programa');
    }
    echo "refused statement logged: ", json_encode(strpos($log, str_repeat('x', 100)) !== false), "\n";
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select * from nosuch_one");
echo "cursor=$c rc_is_native=", json_encode(is_int($daxrc) && $daxrc !== 0), " txt=", strtok($daxtxt, "\n"), "\n";
echo "fetch=", daxdb_fetch($c, $row), " fetch=", daxdb_fetch($c, $row), "\n";
daxdb_informa($s, "request_uri", "/pagina.php", "");
daxdb_exec($s, $c, "select * from nosuch_two");
// The next good statement clears the error.
daxdb_exec($s, $c, "select a from t");
echo "after good: txt=[$daxtxt] rc=$daxrc fetch=[", daxdb_fetch($c, $row), "] a=", $row["a"], "\n";
// Too long before rewriting: refused whole, the cursor answers "10", nothing reaches the database.
$long = "select a from t where a = 1 or '" . str_repeat('x', 30000) . "' = ''";
daxdb_exec($s, $c, $long);
echo "long: sql=[$daxsql] rc=$daxrc txt=$daxtxt fetch=", daxdb_fetch($c, $row), "\n";
// 29,999 characters are accepted.
$fits = "select a from t where '" . str_repeat('y', 29999 - 30) . "' <> ''";
daxdb_exec($s, $c, $fits);
echo "fits: ", strlen($fits), " rc=$daxrc fetch=[", daxdb_fetch($c, $row), "]\n";
PHP);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
cursor=1 rc_is_native=true txt=Error: SQLExecDirect
fetch=10 fetch=10
after good: txt=[] rc=0 fetch=[] a=1
long: sql=[] rc=-1 txt=Sentencia demasiado larga (30038 caracteres, maximo 29999) fetch=10
fits: 29999 rc=0 fetch=[]
entry: sql: select * from nosuch_one | nativo | no programa
entry: sql: select * from nosuch_two | nativo | programa: [/pagina.php]
refused statement logged: false
== postgresql
cursor=1 rc_is_native=true txt=Error: SQLExecDirect
fetch=10 fetch=10
after good: txt=[] rc=0 fetch=[] a=1
long: sql=[] rc=-1 txt=Sentencia demasiado larga (30038 caracteres, maximo 29999) fetch=10
fits: 29999 rc=0 fetch=[]
entry: sql: select * from nosuch_one | nativo | no programa
entry: sql: select * from nosuch_two | nativo | programa: [/pagina.php]
refused statement logged: false
== sqlserver
cursor=1 rc_is_native=true txt=Invalid object name 'nosuch_one'.
fetch=10 fetch=10
after good: txt=[] rc=0 fetch=[] a=1
long: sql=[] rc=-1 txt=Sentencia demasiado larga (30038 caracteres, maximo 29999) fetch=10
fits: 29999 rc=0 fetch=[]
entry: sql: [select * from nosuch_one] | - | no programa
entry: sql: [select * from nosuch_two] | - | programa: [/pagina.php]
refused statement logged: false
