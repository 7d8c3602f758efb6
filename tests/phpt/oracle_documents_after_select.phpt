--TEST--
Oracle documents after a SELECT of the page: the logon's read transaction ends before the transfer, so a store commits at once (SQLite's lock), mid-result and after it; the result reads on
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/oracle_documents.inc';
$backends = oracle_doc_backends([
    'sqlite' => "CREATE TABLE docs (A varchar(10), DOC blob);
                 INSERT INTO docs VALUES ('1', NULL); INSERT INTO docs VALUES ('2', NULL);",
    'postgresql' => "CREATE TABLE docs (ROWID varchar(18), A varchar(10), DOC bytea);
                     INSERT INTO docs VALUES ('1', '1', NULL); INSERT INTO docs VALUES ('2', '2', NULL);",
]);
foreach ($backends as $name => $b) {
    // SQLite gives up on its lock after 2 s instead of 100: a held lock shows as a failure.
    if ($name === 'sqlite') $b['env']['WWW_TNS'] .= ';Timeout=2000';
    $root = ketu_root();
    $r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT');
file_put_contents("$dir/in1", "uno");
file_put_contents("$dir/in2", "dos dos");
$c = daxdb_exec($s, "0", "select A from docs order by A");
echo "fetch [", daxdb_fetch($c, $row), "] ", $row['A'] ?? $row['a'], "\n";
echo "store mid-result: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in1", 'A'), "\n";
echo "fetch [", daxdb_fetch($c, $row), "] ", $row['A'] ?? $row['a'], "\n";
echo "fetch [", daxdb_fetch($c, $row), "]\n";
echo "store after it: ", daxdb_graba_grafico($s, 'docs', 'DOC', '2', "$dir/in2", 'A'), "\n";
$c = daxdb_exec($s, $c, "select A from docs where A = '2'");
daxdb_fetch($c, $row);
echo "read: ", daxdb_lee_grafico($s, 'docs', 'DOC', '1', "$dir/out", 'A'), " ", file_get_contents("$dir/out"), "\n";
// A statement of the page after the transfers.
$c = daxdb_exec($s, $c, "update docs set A = '3' where A = '2'");
echo "update: rc=$daxrc\n";
PHP, $b['env']);
    echo "== $name\n", $r['out'], $r['err'];
    echo str_replace("\n", " ", oracle_doc_query($b, "select A, length(DOC) from docs order by A")), "\n";
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
fetch [] 1
store mid-result: 0
fetch [] 2
fetch [10]
store after it: 0
read: 0 uno
update: rc=0
1|3 3|7
== postgresql
fetch [] 1
store mid-result: 0
fetch [] 2
fetch [10]
store after it: 0
read: 0 uno
update: rc=0
1|3 3|7
