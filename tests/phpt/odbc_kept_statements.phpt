--TEST--
Statements kept prepared per connection (ODBC connections and the Oracle layer's logon) read what a direct run reads: the same text again, texts differing in a literal, a table made again with other columns between runs, session statements, 10,000 texts, the cache switched off, and cursors that reuse a released area
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE t (n integer, code varchar(12), note varchar(300));
INSERT INTO t VALUES (1, 'uno', 'primera'), (2, 'dos', 'segunda'), (3, 'tres', 'tercera');
CREATE TABLE shape (a integer, b varchar(10));
INSERT INTO shape VALUES (1, 'x');
SQL, false, true);
// The page stops once, so that the parent can make the table again with other columns
// through a connection of its own between two runs of the same text. (The SQLite
// driver describes the first run after such a change with the names it had before,
// whether the statement is kept or run directly: "nothing kept" shows it too.)
$page = <<<'PHP'
function rows($s, $cursor, $sql) {
    global $daxrc, $daxtxt;
    $c = daxdb_exec($s, $cursor, $sql);
    if ($daxrc !== 0) return "rc!=0";
    $out = [];
    $row = [];
    while (daxdb_fetch($c, $row) === '') $out[] = $row;
    return json_encode($out) . " then " . json_encode($row);
}
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select 1 as one");
for ($i = 0; $i < 3; $i++) echo "same text $i: ", rows($s, $c, "select n, code from t where n <= 2 order by n"), "\n";
foreach ([3, 1, 3] as $n) echo "literal $n: ", rows($s, $c, "select code from t where n = $n"), "\n";
// Two cursors on the same text at once: each reads its own rows.
$c2 = daxdb_exec($s, "0", "select n from t order by n");
$c3 = daxdb_exec($s, "0", "select n from t order by n");
daxdb_fetch($c2, $r2);
daxdb_fetch($c3, $r3);
daxdb_fetch($c2, $r2);
echo "two cursors: {$r2['n']} {$r3['n']}\n";
for ($i = 0; $i < 2; $i++) echo "shape before: ", rows($s, $c, "select * from shape"), "\n";
// The Oracle layer's logon reads in a transaction until its commit (SQLite keeps the
// file locked meanwhile).
if (getenv('WWW_TIPOBD') === 'ORACLE') daxdb_exec($s, $c, "commit work");
echo "ready\n";
fgets(STDIN);
echo "shape after: ", rows($s, $c, "select * from shape"), "\n";
echo "shape again: ", rows($s, $c, "select * from shape"), "\n";
// Statements of the page that change the schema or the session drop what was kept.
rows($s, $c, "drop table shape");
rows($s, $c, "create table shape (z varchar(5))");
rows($s, $c, "insert into shape values ('new')");
echo "made here: ", rows($s, $c, "select * from shape"), "\n";
// Many texts through one cursor: every one reads its own row, memory stays bounded.
$rss = fn() => (int)preg_replace('/\D/', '', preg_grep('/^VmRSS/', file('/proc/self/status'))[array_key_first(preg_grep('/^VmRSS/', file('/proc/self/status')))]);
$wrong = 0;
for ($i = 0; $i < 10000; $i++) {
    if ($i === 1000) $at1000 = $rss();
    $c = daxdb_exec($s, $c, "select n + $i as m from t where n = 1");
    daxdb_fetch($c, $row);
    if ($row['m'] !== (string)(1 + $i)) $wrong++;
}
$grown = $rss() - $at1000;
// AddressSanitizer holds freed memory back in its quarantine: no bound to read there.
$sanitized = getenv('ASAN_OPTIONS') !== false;
echo "10000 texts: wrong=$wrong grew under 8 MB after the first 1000: ", json_encode($sanitized || $grown < 8192), "\n";
daxdb_end($s);
// A later session's cursors get the released areas: nothing of the wide rows before.
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select code from t where n = 2");
$row = $dic = [];
daxdb_fetch($c, $row);
daxdb_diccio($c, $dic);
echo "next session: ", json_encode($row), " ", json_encode($dic), "\n";
daxdb_end($s);
PHP;
$change = "DROP TABLE shape; CREATE TABLE shape (b varchar(40), c integer, a integer); INSERT INTO shape VALUES ('a much longer text value', 7, 2);";
$modes = [
    'shared connection' => [],
    'a connection per cursor number, kept' => ['WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '0', 'WWW_GLOBAL' => '3', 'WWW_CURSOR' => '6'],
    'nothing kept' => ['KETU_STATEMENT_CACHE' => '0'],
];
foreach ($modes as $mode => $env) {
    echo "--- $mode\n";
    foreach ($backends as $name => $b) {
        // The Oracle layer has one logon whatever the ODBC connection mode says.
        if (str_starts_with($name, 'oracle') && isset($env['WWW_TIPO_ODBC'])) continue;
        ketu_backend_sql($b, "DROP TABLE shape; CREATE TABLE shape (a integer, b varchar(10)); INSERT INTO shape VALUES (1, 'x');");
        $root = ketu_root();
        $child = ketu_start($root, $page, array_merge($b['env'], $env), true);
        [$proc, $pipes] = $child;
        $head = '';
        while (($line = fgets($pipes[1])) !== false) {
            $head .= $line;
            if ($line === "ready\n") break;
        }
        ketu_backend_sql($b, $change);
        fwrite($pipes[0], "\n");
        $r = ketu_finish($child);
        echo "== $name\n", $head, $r['out'];
        if ($r['rc'] !== 0) echo "rc={$r['rc']}\n";
        ketu_rm($root);
    }
}
ketu_drop_backends($backends);
?>
--EXPECT--
--- shared connection
== sqlite
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"a":"a much longer text value","b":"7"}] then {"a":"","b":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} ["code~A~12"]
== postgresql
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} ["code~A~12"]
== oracle-sqlite
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"a":"0","b":"7"}] then {"a":"","b":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} []
== oracle-postgresql
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} []
--- a connection per cursor number, kept
== sqlite
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"a":"a much longer text value","b":"7"}] then {"a":"","b":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} ["code~A~12"]
== postgresql
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} ["code~A~12"]
--- nothing kept
== sqlite
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"a":"a much longer text value","b":"7"}] then {"a":"","b":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} ["code~A~12"]
== postgresql
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} ["code~A~12"]
== oracle-sqlite
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"a":"0","b":"7"}] then {"a":"","b":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} []
== oracle-postgresql
same text 0: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 1: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
same text 2: [{"n":"1","code":"uno"},{"n":"2","code":"dos"}] then {"n":"","code":""}
literal 3: [{"code":"tres"}] then {"code":""}
literal 1: [{"code":"uno"}] then {"code":""}
literal 3: [{"code":"tres"}] then {"code":""}
two cursors: 2 1
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
shape before: [{"a":"1","b":"x"}] then {"a":"","b":""}
ready
shape after: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
shape again: [{"b":"a much longer text value","c":"7","a":"2"}] then {"b":"","c":"","a":""}
made here: [{"z":"new"}] then {"z":""}
10000 texts: wrong=0 grew under 8 MB after the first 1000: true
next session: {"code":"dos"} []
