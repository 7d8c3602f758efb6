--TEST--
SQL Server documents: written in 8,000-byte text-write pieces on a connection of the call's own, read in 16,000-byte pieces, a NULL column given AAA first, a key of several rows refused, the image tables by LISINTERNO
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$tds = ketu_start_tds("CREATE TABLE docs (IDENTI integer, EMPRESA varchar(10), CODIGO varchar(10), DOC image);
INSERT INTO docs VALUES (5, '01', 'A17', NULL);
INSERT INTO docs VALUES (6, '01', 'A18', NULL);
INSERT INTO docs VALUES (7, '02', 'A19', NULL);
CREATE TABLE XW_IMAGEN (LISINTERNO varchar(20), DOCU image);
CREATE TABLE XW_IMAGENT (LISINTERNO varchar(20), DOCU image);
INSERT INTO XW_IMAGEN VALUES ('LOGO', NULL);
INSERT INTO XW_IMAGEN VALUES ('O''BRIEN', NULL);
INSERT INTO XW_IMAGENT VALUES ('LOGO', NULL);
");
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$dir = sys_get_temp_dir() . '/ketu-docs-ss-' . getmypid();
@mkdir($dir);
$a = random_bytes(20000);
$b = random_bytes(40000);
file_put_contents("$dir/a", $a);
file_put_contents("$dir/b", $b);
echo "store 20,000 B into a NULL column: ", daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/a", ''), "\n";
echo "store 40,000 B: ", daxdb_graba_grafico($s, 'docs', 'DOC', '01~A18', "$dir/b", 'EMPRESA,CODIGO'), "\n";
daxdb_lee_grafico($s, 'docs', 'DOC', '5', "$dir/out", '');
echo "row 5: ", file_get_contents("$dir/out") === $a ? 'the document, no AAA' : 'DIFFERENT', "\n";
// Both rows have EMPRESA 01: one document is one row, the call is refused and the file
// it would have written is left as it was.
echo "two rows: ", daxdb_lee_grafico($s, 'docs', 'DOC', '01', "$dir/out", 'EMPRESA'), " ",
     file_get_contents("$dir/out") === $a ? 'file kept' : 'FILE CHANGED', " / $daxtxt\n";
// A row whose column is NULL is an empty document; no row is a failure.
echo "NULL column: ", daxdb_lee_grafico($s, 'docs', 'DOC', '7', "$dir/out", ''), " ", filesize("$dir/out"), " B\n";
echo "no row: ", daxdb_lee_grafico($s, 'docs', 'DOC', '8', "$dir/out", ''), file_exists("$dir/out") ? ' file left' : ' no file',
     " / $daxtxt\n";

// A 2 GB file (sparse here) is more than a text write can say: refused, nothing read.
$f = fopen("$dir/big", 'w');
ftruncate($f, 2 ** 31);
fclose($f);
echo "2 GB: ", daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/big", ''), " $daxtxt\n";
unlink("$dir/big");

// The image tables: DOCU of the row named by LISINTERNO.
$img = random_bytes(16001);
file_put_contents("$dir/img", $img);
daxdb_graba_grafico($s, 'XW_IMAGEN', 'DOCU', "O'BRIEN", "$dir/img", 'LISINTERNO');
file_put_contents("$dir/img", 'logo');
daxdb_graba_grafico($s, 'XW_IMAGEN', 'DOCU', 'LOGO', "$dir/img", 'LISINTERNO');
file_put_contents("$dir/img", 'logo t');
daxdb_graba_grafico($s, 'XW_IMAGENT', 'DOCU', 'LOGO', "$dir/img", 'LISINTERNO');
echo "daxdb_grafico quoted key: ", daxdb_grafico($s, "$dir/out", "O'BRIEN"), " ",
     file_get_contents("$dir/out") === $img ? 'same' : 'DIFFERENT', "\n";
echo "daxdb_grafico: ", daxdb_grafico($s, "$dir/out", 'LOGO'), " ", file_get_contents("$dir/out"), "\n";
echo "daxdb_graficot: ", daxdb_graficot($s, "$dir/out", 'LOGO'), " ", file_get_contents("$dir/out"), "\n";
echo "daxdb_grafico no row: ", daxdb_grafico($s, "$dir/out", 'NONE'), file_exists("$dir/out") ? ' file left' : ' no file', "\n";
echo "daxdb_grafico logo.: ", daxdb_grafico($s, "$dir/logo.", 'LOGO'), file_exists("$dir/logo.") ? ' file made' : ' no file', "\n";
echo "daxdb_graficot logo.: ", daxdb_graficot($s, "$dir/logo.", 'LOGO'), " ", file_get_contents("$dir/logo."), "\n";
array_map('unlink', glob("$dir/*"));
rmdir($dir);
PHP, $tds['env'] + ['WWW_TEST' => '1']);
echo $r['out'], $r['err'];
// The pieces and the statements as the session log shows them.
$log = ketu_tmp($root, 'f1.log');
preg_match_all('/^daxdb_(?:graba_grafico[.\d]* (?:graba ilen=\d+|sql=\[.*\]|Leidos.*|cursor nuevo.*|va a liberar.*)'
    . '|lee_grafico\. (?:leido|final lectura).*|imagen\. (?:igene.*|leido.*|final lectura.*)|graficot\. (?:leido|final).*)$/m',
    $log, $m);
echo implode("\n", $m[0]), "\n";
echo "sql.log: ", str_contains(ketu_tmp($root, 'sql.log'), 'Ninguna fila de DOCS cumple la condicion (IDENTI = 8)') ? 'has the missing row' : 'NO ENTRY', "\n";
ketu_rm($root);
ketu_stop_tds($tds);
?>
--EXPECT--
store 20,000 B into a NULL column: 0
store 40,000 B: 0
row 5: the document, no AAA
two rows: 1 file kept / La condicion (EMPRESA = '01') de DOCS cumple 2 filas: un documento es una sola fila
NULL column: 0 0 B
no row: 1 file left / Ninguna fila de DOCS cumple la condicion (IDENTI = 8)
2 GB: 1 Documento demasiado grande para SQL Server (2147483648 bytes, maximo 2147483647)
daxdb_grafico quoted key: 0 same
daxdb_grafico: 0 logo
daxdb_graficot: 0 logo t
daxdb_grafico no row: 1 file left
daxdb_grafico logo.: 1 no file
daxdb_graficot logo.: 0 logo t
daxdb_graba_grafico1. sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE IDENTI = 5]
daxdb_graba_grafico. sql=[UPDATE DOCS SET DOC = 'AAA' WHERE IDENTI = 5 AND DOC IS NULL]
daxdb_graba_grafico. sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE IDENTI = 5]
daxdb_graba_grafico. cursor nuevo=1 - Inicia dbwrite [DOCS.DOC]
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.4 graba ilen=4000
daxdb_graba_grafico. Leidos y grabados (20000) caracteres
daxdb_graba_grafico. va a liberar_curosr (1,2)
daxdb_graba_grafico1. sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE EMPRESA = '01' AND CODIGO = 'A18']
daxdb_graba_grafico. sql=[UPDATE DOCS SET DOC = 'AAA' WHERE EMPRESA = '01' AND CODIGO = 'A18' AND DOC IS NULL]
daxdb_graba_grafico. sql=[SELECT DOC FROM DOCS WITH (NOLOCK) WHERE EMPRESA = '01' AND CODIGO = 'A18']
daxdb_graba_grafico. cursor nuevo=1 - Inicia dbwrite [DOCS.DOC]
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico. Leidos y grabados (40000) caracteres
daxdb_graba_grafico. va a liberar_curosr (1,2)
daxdb_lee_grafico. leido 16000
daxdb_lee_grafico. leido 20000
daxdb_lee_grafico. final lectura: 20000
daxdb_lee_grafico. final lectura: 0
daxdb_graba_grafico. va a liberar_curosr (1,2)
daxdb_graba_grafico1. sql=[SELECT DOCU FROM XW_IMAGEN WITH (NOLOCK) WHERE LISINTERNO = 'O''BRIEN']
daxdb_graba_grafico. sql=[UPDATE XW_IMAGEN SET DOCU = 'AAA' WHERE LISINTERNO = 'O''BRIEN' AND DOCU IS NULL]
daxdb_graba_grafico. sql=[SELECT DOCU FROM XW_IMAGEN WITH (NOLOCK) WHERE LISINTERNO = 'O''BRIEN']
daxdb_graba_grafico. cursor nuevo=1 - Inicia dbwrite [XW_IMAGEN.DOCU]
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.3 graba ilen=8000
daxdb_graba_grafico.4 graba ilen=1
daxdb_graba_grafico. Leidos y grabados (16001) caracteres
daxdb_graba_grafico. va a liberar_curosr (1,2)
daxdb_graba_grafico1. sql=[SELECT DOCU FROM XW_IMAGEN WITH (NOLOCK) WHERE LISINTERNO = 'LOGO']
daxdb_graba_grafico. sql=[UPDATE XW_IMAGEN SET DOCU = 'AAA' WHERE LISINTERNO = 'LOGO' AND DOCU IS NULL]
daxdb_graba_grafico. sql=[SELECT DOCU FROM XW_IMAGEN WITH (NOLOCK) WHERE LISINTERNO = 'LOGO']
daxdb_graba_grafico. cursor nuevo=1 - Inicia dbwrite [XW_IMAGEN.DOCU]
daxdb_graba_grafico.4 graba ilen=4
daxdb_graba_grafico. Leidos y grabados (4) caracteres
daxdb_graba_grafico. va a liberar_curosr (1,2)
daxdb_graba_grafico1. sql=[SELECT DOCU FROM XW_IMAGENT WITH (NOLOCK) WHERE LISINTERNO = 'LOGO']
daxdb_graba_grafico. sql=[UPDATE XW_IMAGENT SET DOCU = 'AAA' WHERE LISINTERNO = 'LOGO' AND DOCU IS NULL]
daxdb_graba_grafico. sql=[SELECT DOCU FROM XW_IMAGENT WITH (NOLOCK) WHERE LISINTERNO = 'LOGO']
daxdb_graba_grafico. cursor nuevo=1 - Inicia dbwrite [XW_IMAGENT.DOCU]
daxdb_graba_grafico.4 graba ilen=6
daxdb_graba_grafico. Leidos y grabados (6) caracteres
daxdb_graba_grafico. va a liberar_curosr (1,2)
daxdb_imagen. igene=1  ejecuta: SELECT DOCU FROM XW_IMAGEN WITH (NOLOCK) WHERE LISINTERNO = 'O''BRIEN' AND DOCU IS NOT NULL
daxdb_imagen. leido 16000
daxdb_imagen. leido 16001
daxdb_imagen. final lectura: 16001
daxdb_imagen. igene=1  ejecuta: SELECT DOCU FROM XW_IMAGEN WITH (NOLOCK) WHERE LISINTERNO = 'LOGO' AND DOCU IS NOT NULL
daxdb_imagen. leido 4
daxdb_imagen. final lectura: 4
daxdb_graficot. leido 6
daxdb_graficot. final lectura: 6
daxdb_graficot. leido 6
daxdb_graficot. final lectura: 6
sql.log: has the missing row
