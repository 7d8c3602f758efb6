--TEST--
Oracle documents as BLOBs: byte-exact round trips in pieces of 1,000,000 bytes, keys, ROWID, NULL BLOBs, refusals and rollbacks
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/oracle_documents.inc';
// The table refuses a document of exactly 7 bytes: a write that fails after the empty BLOB
// went in.
$backends = oracle_doc_backends([
    'sqlite' => "CREATE TABLE docs (A varchar(10), B varchar(10),
                   DOC blob CHECK (DOC IS NULL OR length(DOC) <> 7));",
    'postgresql' => "CREATE TABLE docs (ROWID varchar(18), A varchar(10), B varchar(10),
                   DOC bytea CHECK (octet_length(DOC) <> 7));",
]);
foreach ($backends as $name => $b) {
    $rowid = $name === 'postgresql' ? ['', "'1', ", "'2', ", "'3', ", "'4', "] : ['', '', '', '', ''];
    $cols = $name === 'postgresql' ? '' : '(A, B, DOC)';
    ketu_backend_sql($b, "INSERT INTO docs $cols VALUES ({$rowid[1]}'1', '2', NULL);
        INSERT INTO docs $cols VALUES ({$rowid[2]}'O''K', 'x''y', NULL);
        INSERT INTO docs $cols VALUES ({$rowid[3]}'3', '3', NULL);
        INSERT INTO docs $cols VALUES ({$rowid[4]}'4', '4', NULL);");
}
foreach ($backends as $name => $b) {
    $root = ketu_root();
    $r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT') . '/docs';
mkdir($dir);
$cases = [
    '0 B' => '', '1 B' => "\0", '1,000,000 B' => random_bytes(1000000),
    '1,000,001 B' => random_bytes(1000001),
    '3 MB, NULs, blanks' => str_repeat("\0", 1000) . random_bytes(3 << 20) . str_repeat("\0 ", 500) . '   ',
];
foreach ($cases as $label => $bytes) {
    file_put_contents("$dir/in", $bytes);
    $stored = daxdb_graba_grafico($s, 'docs', 'DOC', '1~2', "$dir/in", 'A,B');
    $read = daxdb_lee_grafico($s, 'docs', 'DOC', '1~2', "$dir/out", 'A,B');
    ob_start();
    $shown = daxdb_pantalla_grafico($s, 'docs', 'DOC', '1~2', 'A,B');
    $page = ob_get_clean();
    $want = hash('sha256', $bytes);
    printf("%-19s stored %s, file %s %s, page %s %s\n", $label, $stored, $read,
           hash_file('sha256', "$dir/out") === $want ? 'same' : 'DIFFERENT (' . filesize("$dir/out") . ' B)',
           $shown, hash('sha256', $page) === $want ? 'same' : 'DIFFERENT (' . strlen($page) . ' B)');
}
unset($cases);

// Over a longer document: exactly the new bytes.
file_put_contents("$dir/in", 'short');
daxdb_graba_grafico($s, 'docs', 'DOC', '1~2', "$dir/in", 'A,B');
daxdb_lee_grafico($s, 'docs', 'DOC', '1~2', "$dir/out", 'A,B');
echo "over a longer one: ", var_export(file_get_contents("$dir/out"), true), "\n";

// No key columns: the key is the ROWID. Quotes in the keys name their own row.
file_put_contents("$dir/in", "by rowid\0");
echo "rowid: ", daxdb_graba_grafico($s, 'docs', 'DOC', '2', "$dir/in", '');
daxdb_lee_grafico($s, 'docs', 'DOC', "O'K~x'y", "$dir/out", 'A,B');
echo " ", var_export(file_get_contents("$dir/out"), true);
file_put_contents("$dir/in", "quoted");
echo ", quoted keys: ", daxdb_graba_grafico($s, 'docs', 'DOC', "O'K~x'y", "$dir/in", 'A,B');
daxdb_lee_grafico($s, 'docs', 'DOC', '2', "$dir/out", '');
echo " ", file_get_contents("$dir/out"), "\n";

// A NULL BLOB reads as an empty file (and is left an empty BLOB).
@unlink("$dir/out");
echo "null blob: ", daxdb_lee_grafico($s, 'docs', 'DOC', '3~3', "$dir/out", 'A,B'), ' ',
     file_exists("$dir/out") ? filesize("$dir/out") . ' B' : 'no file', "\n";

// Calls that write nothing.
$calls = [
    'no such row' => ['docs', 'DOC', '9~9', "$dir/in", 'A,B'],
    'missing file' => ['docs', 'DOC', '4~4', "$dir/missing", 'A,B'],
    'table not a name' => ['docs;x', 'DOC', '4~4', "$dir/in", 'A,B'],
    'key not a name' => ['docs', 'DOC', '4~4', "$dir/in", 'A,B)'],
    'keys and values apart' => ['docs', 'DOC', '4~4~4', "$dir/in", 'A,B'],
    '21 keys' => ['docs', 'DOC', implode('~', range(1, 21)), "$dir/in", implode(',', array_fill(0, 21, 'A'))],
    'rowid over 99' => ['docs', 'DOC', str_repeat('9', 100), "$dir/in", ''],
    'statement over 1023' => ['docs', implode('.', array_fill(0, 4, str_repeat('C', 128))), '4~4', "$dir/in", 'A,B'],
];
foreach ($calls as $label => $args) {
    $GLOBALS['daxtxt'] = '';
    $r = daxdb_graba_grafico($s, ...$args);
    printf("%-22s %s %s\n", $label, var_export($r, true), strtok($GLOBALS['daxtxt'], "\n"));
}
echo "no such row, read: ", daxdb_lee_grafico($s, 'docs', 'DOC', '9~9', "$dir/out", 'A,B'), ' ',
     file_exists("$dir/out") ? 'file left' : 'no file', "\n";

// A write that fails after the empty BLOB went in leaves the NULL; the session works on.
file_put_contents("$dir/in", '1234567');
echo "failed write: ", daxdb_graba_grafico($s, 'docs', 'DOC', '4~4', "$dir/in", 'A,B'), " ",
     strtok($GLOBALS['daxtxt'], "\n") !== '' ? 'with a reason' : 'no reason', "\n";
file_put_contents("$dir/in", 'after');
echo "then: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1~2', "$dir/in", 'A,B'), "\n";
array_map('unlink', glob("$dir/*"));
rmdir($dir);
PHP, array_merge($b['env'], ['WWW_TEST' => '1']));
    echo "== $name\n", $r['out'];
    if ($r['rc'] !== 0) echo "rc={$r['rc']}\n", $r['err'];
    echo "rows: ", str_replace("\n", ' / ', oracle_doc_query($b,
        "SELECT A, B, CASE WHEN DOC IS NULL THEN 'NULL' ELSE CAST(length(DOC) AS varchar(10)) END FROM docs ORDER BY A")), "\n";
    // The pieces of the two sizes at the edge of one piece, as the session log shows them.
    preg_match_all('/OCI_graba_grafico\(1\)\. \((a1|a2|b|c)\)\. status\((\d+)\), piece\((\d)\), amtp\((\d+)\),  offset\(1\), nbytes\((\d+)\), filelen\((1000000|1000001)\)/',
                   ketu_tmp($root, 'f1.log'), $m, PREG_SET_ORDER);
    foreach ($m as $piece) echo "piece ($piece[1]) status $piece[2] piece $piece[3] nbytes $piece[5] of $piece[6]\n";
    $log = ketu_tmp($root, 'sql.log');
    echo "sql.log: ", preg_match('/OCI_checkerr\(1\)\. status = OCI_NO_DATA\nsql: \[SELECT DOC FROM DOCS WHERE A = \'9\' AND B = \'9\'/', $log) ? 'no row reported' : 'NO ROW NOT REPORTED', ", ",
         preg_match('/OCI_checkerr\(1\)\. ERROR CODE = -?\d+\n/', $log) ? 'error code reported' : 'ERROR CODE NOT REPORTED', "\n";
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECTF--
== sqlite
0 B                 stored 0, file 0 same, page 0 same
1 B                 stored 0, file 0 same, page 0 same
1,000,000 B         stored 0, file 0 same, page 0 same
1,000,001 B         stored 0, file 0 same, page 0 same
3 MB, NULs, blanks  stored 0, file 0 same, page 0 same
over a longer one: 'short'
rowid: 0 'by rowid' . "\0" . '', quoted keys: 0 quoted
null blob: 0 0 B
no such row            '1' Ninguna fila de DOCS cumple la condicion (A = '9' AND B = '9')
missing file           NULL 
table not a name       '1' Nombre de tabla no valido
key not a name         '1' Nombre de clave no valido
keys and values apart  '1' Claves y valores no se corresponden (2 nombres, 3 valores)
21 keys                '1' Demasiadas claves (21 nombres, 21 valores, maximo 20)
rowid over 99          '1' Valor de clave demasiado largo (100 caracteres, maximo 99)
statement over 1023    '1' Sentencia demasiado larga (%d caracteres, maximo 1023)
no such row, read: 1 file left
failed write: 1 with a reason
then: 0
rows: 1|2|5 / 3|3|0 / 4|4|NULL / O'K|x'y|6
piece (a1) status 0 piece 0 nbytes 1000000 of 1000000
piece (a2) status 99 piece 1 nbytes 1000000 of 1000001
piece (c) status 0 piece 3 nbytes 1 of 1000001
sql.log: no row reported, error code reported
== postgresql
0 B                 stored 0, file 0 same, page 0 same
1 B                 stored 0, file 0 same, page 0 same
1,000,000 B         stored 0, file 0 same, page 0 same
1,000,001 B         stored 0, file 0 same, page 0 same
3 MB, NULs, blanks  stored 0, file 0 same, page 0 same
over a longer one: 'short'
rowid: 0 'by rowid' . "\0" . '', quoted keys: 0 quoted
null blob: 0 0 B
no such row            '1' Ninguna fila de DOCS cumple la condicion (A = '9' AND B = '9')
missing file           NULL 
table not a name       '1' Nombre de tabla no valido
key not a name         '1' Nombre de clave no valido
keys and values apart  '1' Claves y valores no se corresponden (2 nombres, 3 valores)
21 keys                '1' Demasiadas claves (21 nombres, 21 valores, maximo 20)
rowid over 99          '1' Valor de clave demasiado largo (100 caracteres, maximo 99)
statement over 1023    '1' Sentencia demasiado larga (%d caracteres, maximo 1023)
no such row, read: 1 file left
failed write: 1 with a reason
then: 0
rows: 1|2|5 / 3|3|0 / 4|4|NULL / O'K|x'y|6
piece (a1) status 0 piece 0 nbytes 1000000 of 1000000
piece (a2) status 99 piece 1 nbytes 1000000 of 1000001
piece (c) status 0 piece 3 nbytes 1 of 1000001
sql.log: no row reported, error code reported
