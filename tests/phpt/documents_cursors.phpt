--TEST--
Many document calls, failed ones among them, never run out of cursors: the document cursor is kept, nothing else stays claimed
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE other (id integer);\n", true);
$types = ['sqlite' => 'blob', 'postgresql' => 'bytea', 'sqlserver' => 'image'];
foreach ($backends as $name => $b)
    ketu_backend_sql($b, "CREATE TABLE docs (IDENTI integer, DOC {$types[$name]});
        INSERT INTO docs VALUES (1, NULL);");
$page = <<<'PHP'
$s = daxdb_sesion();
$in = tempnam(sys_get_temp_dir(), 'ketu-doc-');
$out = "$in.out";
$answers = [];
for ($i = 0; $i < 300; $i++) {
    file_put_contents($in, str_repeat(chr($i % 256), $i * 37));
    $round = daxdb_graba_grafico($s, 'docs', 'DOC', '1', $in, '')
        . daxdb_lee_grafico($s, 'docs', 'DOC', '1', $out, '')
        . (filesize($out) === $i * 37 ? '' : 'size!')
        . daxdb_lee_grafico($s, 'docs', 'DOC', '2', $out, '')        // no such row
        . daxdb_graba_grafico($s, 'nodocs', 'DOC', '1', $in, '')     // no such table
        . daxdb_lee_grafico($s, 'docs', 'DOC;', '1', $out, '')       // refused
        . daxdb_grafico($s, $out, 'LOGO');                         // none on SQL Server: 1
    clearstatcache();
    $answers[$round] = ($answers[$round] ?? 0) + 1;
}
foreach ($answers as $round => $n) echo "$round x $n\n";
// The page still gets cursors of its own.
$c = daxdb_exec($s, '0', 'SELECT IDENTI FROM docs');
echo "exec cursor: $c, fetch ", var_export(daxdb_fetch($c, $row), true), " ", $row['IDENTI'] ?? $row['identi'], "\n";
unlink($in);
@unlink($out);
PHP;
ketu_each_backend($backends, $page, [], ['WWW_CURSOR' => '4']);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
001110 x 300
exec cursor: 2, fetch '' 1
== postgresql
001110 x 300
exec cursor: 2, fetch '' 1
== sqlserver
001111 x 300
exec cursor: 2, fetch '' 1
