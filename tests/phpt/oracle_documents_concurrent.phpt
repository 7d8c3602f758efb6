--TEST--
Oracle documents: a read beside another worker's stores gives one version whole, never part of each
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/oracle_documents.inc';
$backends = oracle_doc_backends([
    'sqlite' => "CREATE TABLE docs (A varchar(10), DOC blob); INSERT INTO docs VALUES ('1', NULL);",
    'postgresql' => "CREATE TABLE docs (ROWID varchar(18), A varchar(10), DOC bytea);
                     INSERT INTO docs VALUES ('1', '1', NULL);",
]);
// Two versions of 2,500,000 bytes (three pieces each), told apart at every byte.
$store = <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT');
foreach (['a', 'b'] as $v) file_put_contents("$dir/$v", str_repeat($v, 2500000));
$bad = 0;
for ($i = 0; $i < (int)getenv('ROUNDS'); $i++) {
    if (daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/" . ($i % 2 ? 'b' : 'a'), 'A') !== "0") $bad++;
}
echo "stores failed: $bad\n";
PHP;
$read = <<<'PHP'
$s = daxdb_sesion();
$out = getenv('WWW_ROOT') . '/out';
$seen = ['a' => 0, 'b' => 0, 'torn' => 0, 'failed' => 0];
for ($i = 0; $i < (int)getenv('ROUNDS'); $i++) {
    if (daxdb_lee_grafico($s, 'docs', 'DOC', '1', $out, 'A') !== "0") { $seen['failed']++; continue; }
    $bytes = file_get_contents($out);
    if ($bytes === str_repeat('a', 2500000)) $seen['a']++;
    elseif ($bytes === str_repeat('b', 2500000)) $seen['b']++;
    elseif ($bytes !== '') $seen['torn']++;
}
echo "reads: torn={$seen['torn']} failed={$seen['failed']} whole=", $seen['a'] + $seen['b'] > 0 ? "yes" : "no", "\n";
PHP;
foreach ($backends as $name => $b) {
    $root = ketu_root();
    // A first version, so that every read has one.
    $r = ketu_php($root, $store, $b['env'] + ['ROUNDS' => 1]);
    $writer = ketu_start($root, $store, $b['env'] + ['ROUNDS' => 40]);
    $reader = ketu_start($root, $read, $b['env'] + ['ROUNDS' => 40]);
    $w = ketu_finish($writer);
    $r = ketu_finish($reader);
    echo "== $name\n", $w['out'], $w['err'], $r['out'], $r['err'];
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
stores failed: 0
reads: torn=0 failed=0 whole=yes
== postgresql
stores failed: 0
reads: torn=0 failed=0 whole=yes
