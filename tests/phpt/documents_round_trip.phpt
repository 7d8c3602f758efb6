--TEST--
Documents go into a column and come back byte-exact, into a file and into the page, on every backend
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE other (id integer);\n", true);
$only = [
    'sqlite' => 'blob',
    'postgresql' => 'bytea',
    'sqlserver' => 'image',
];
foreach ($backends as $name => $b) {
    ketu_backend_sql($b, "CREATE TABLE docs (IDENTI integer, EMPRESA varchar(10), CODIGO varchar(10), DOC {$only[$name]});
        INSERT INTO docs VALUES (5, '01', 'A17', NULL);
        INSERT INTO docs VALUES (6, '0''1', 'B''', NULL);
        INSERT INTO docs VALUES (7, '01', 'A18', NULL);");
}
function after_backend($name, $root) {
    // The statements as the session log shows them: no SQL Server hint on these sources.
    preg_match_all('/sql=\[(SELECT|UPDATE)[^\]]*\]/', ketu_tmp($root, 'f1.log'), $m);
    echo implode("\n", array_unique($m[0])), "\n";
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$dir = sys_get_temp_dir() . '/ketu-docs-' . getmypid();
@mkdir($dir);
$all_bytes = '';
for ($i = 0; $i < 256; $i++) $all_bytes .= chr($i);
$cases = [
    '0 B' => '', '1 B' => "\0", '8,000 B' => random_bytes(8000), '8,001 B' => random_bytes(8001),
    '16,000 B' => random_bytes(16000), '16,001 B' => random_bytes(16001),
    'every byte value' => str_repeat($all_bytes, 3), '20 MB' => random_bytes(20 << 20),
];
foreach ($cases as $label => $bytes) {
    file_put_contents("$dir/in", $bytes);
    $stored = daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/in", '');
    $read = daxdb_lee_grafico($s, 'docs', 'DOC', '5', "$dir/out", '');
    ob_start();
    $shown = daxdb_pantalla_grafico($s, 'docs', 'DOC', '5', '');
    $page = ob_get_clean();
    clearstatcache();
    $want = hash('sha256', $bytes);
    printf("%-17s stored %s, file %s %s, page %s %s\n", $label, $stored, $read,
           hash_file('sha256', "$dir/out") === $want ? 'same' : 'DIFFERENT (' . filesize("$dir/out") . ' B)',
           $shown, hash('sha256', $page) === $want ? 'same' : 'DIFFERENT (' . strlen($page) . ' B)');
}
unset($cases);

// Replaced by a shorter one: nothing of the longer one is left.
file_put_contents("$dir/in", str_repeat('L', 16001));
daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/in", '');
file_put_contents("$dir/in", 'short');
daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/in", '');
daxdb_lee_grafico($s, 'docs', 'DOC', '5', "$dir/out", '');
echo "replaced: ", var_export(file_get_contents("$dir/out"), true), "\n";

// A NULL column is an empty document.
echo "null column: ", daxdb_lee_grafico($s, 'docs', 'DOC', '7', "$dir/out", ''), " ", filesize("$dir/out"), " B\n";

// Keys with quotes name their own row, and only it.
file_put_contents("$dir/in", 'quoted row');
echo "quoted key: ", daxdb_graba_grafico($s, 'docs', 'DOC', "0'1~B'", "$dir/in", 'EMPRESA,CODIGO');
daxdb_lee_grafico($s, 'docs', 'DOC', '6', "$dir/out", '');
echo " ", file_get_contents("$dir/out");
daxdb_lee_grafico($s, 'docs', 'DOC', "0'1~B'", "$dir/out", 'EMPRESA,CODIGO');
echo " ", file_get_contents("$dir/out");
daxdb_lee_grafico($s, 'docs', 'DOC', '01~A17', "$dir/out", 'EMPRESA,CODIGO');
echo " / row 5: ", file_get_contents("$dir/out"), "\n";
array_map('unlink', glob("$dir/*"));
rmdir($dir);
PHP, [], ['WWW_TEST' => '1']);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
0 B               stored 0, file 0 same, page 0 same
1 B               stored 0, file 0 same, page 0 same
8,000 B           stored 0, file 0 same, page 0 same
8,001 B           stored 0, file 0 same, page 0 same
16,000 B          stored 0, file 0 same, page 0 same
16,001 B          stored 0, file 0 same, page 0 same
every byte value  stored 0, file 0 same, page 0 same
20 MB             stored 0, file 0 same, page 0 same
replaced: 'short'
null column: 0 0 B
quoted key: 0 quoted row quoted row / row 5: short
sql=[UPDATE DOCS SET DOC = ? WHERE IDENTI = 5]
sql=[SELECT DOC FROM DOCS WHERE IDENTI = 5]
sql=[SELECT DOC FROM DOCS WHERE IDENTI = 7]
sql=[UPDATE DOCS SET DOC = ? WHERE EMPRESA = '0''1' AND CODIGO = 'B''']
sql=[SELECT DOC FROM DOCS WHERE IDENTI = 6]
sql=[SELECT DOC FROM DOCS WHERE EMPRESA = '0''1' AND CODIGO = 'B''']
sql=[SELECT DOC FROM DOCS WHERE EMPRESA = '01' AND CODIGO = 'A17']
== postgresql
0 B               stored 0, file 0 same, page 0 same
1 B               stored 0, file 0 same, page 0 same
8,000 B           stored 0, file 0 same, page 0 same
8,001 B           stored 0, file 0 same, page 0 same
16,000 B          stored 0, file 0 same, page 0 same
16,001 B          stored 0, file 0 same, page 0 same
every byte value  stored 0, file 0 same, page 0 same
20 MB             stored 0, file 0 same, page 0 same
replaced: 'short'
null column: 0 0 B
quoted key: 0 quoted row quoted row / row 5: short
sql=[UPDATE DOCS SET DOC = ? WHERE IDENTI = 5]
sql=[SELECT DOC FROM DOCS WHERE IDENTI = 5]
sql=[SELECT DOC FROM DOCS WHERE IDENTI = 7]
sql=[UPDATE DOCS SET DOC = ? WHERE EMPRESA = '0''1' AND CODIGO = 'B''']
sql=[SELECT DOC FROM DOCS WHERE IDENTI = 6]
sql=[SELECT DOC FROM DOCS WHERE EMPRESA = '0''1' AND CODIGO = 'B''']
sql=[SELECT DOC FROM DOCS WHERE EMPRESA = '01' AND CODIGO = 'A17']
== sqlserver
0 B               stored 0, file 0 same, page 0 same
1 B               stored 0, file 0 same, page 0 same
8,000 B           stored 0, file 0 same, page 0 same
8,001 B           stored 0, file 0 same, page 0 same
16,000 B          stored 0, file 0 same, page 0 same
16,001 B          stored 0, file 0 same, page 0 same
every byte value  stored 0, file 0 same, page 0 same
20 MB             stored 0, file 0 same, page 0 same
replaced: 'short'
null column: 0 0 B
quoted key: 0 quoted row quoted row / row 5: short
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE IDENTI = 5]
sql=[UPDATE DOCS SET DOC = '' WHERE IDENTI = 5]
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE IDENTI = 5 AND DOC IS NOT NULL]
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE IDENTI = 7 AND DOC IS NOT NULL]
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE EMPRESA = '0''1' AND CODIGO = 'B''']
sql=[UPDATE DOCS SET DOC = 'AAA' WHERE EMPRESA = '0''1' AND CODIGO = 'B''' AND DOC IS NULL]
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE IDENTI = 6 AND DOC IS NOT NULL]
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE EMPRESA = '0''1' AND CODIGO = 'B''' AND DOC IS NOT NULL]
sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE EMPRESA = '01' AND CODIGO = 'A17' AND DOC IS NOT NULL]
