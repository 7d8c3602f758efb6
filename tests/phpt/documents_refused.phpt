--TEST--
Document calls outside the rules, on missing rows, tables, columns and files answer "1" (or NULL for a file that cannot be read), touch no row and leave an existing output file alone
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE other (id integer);\n", true);
$types = ['sqlite' => 'blob', 'postgresql' => 'bytea', 'sqlserver' => 'image'];
foreach ($backends as $name => $b) {
    ketu_backend_sql($b, "CREATE TABLE docs (IDENTI integer, EMPRESA varchar(10), CODIGO varchar(10), DOC {$types[$name]});
        INSERT INTO docs VALUES (5, '01', 'A17', NULL);
        INSERT INTO docs VALUES (6, '01', 'A18', NULL);");
}
function after_backend($name, $root) {
    // Each refusal of the driver has its sql.log entry.
    echo "sql.log entries: ", substr_count(ketu_tmp($root, 'sql.log'), 'sql: '), "\n";
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$dir = sys_get_temp_dir() . '/ketu-docs-' . getmypid();
@mkdir($dir);
file_put_contents("$dir/in", 'new document');
$original = ['5' => 'row five', '6' => 'row six'];
foreach ($original as $id => $text) {
    file_put_contents("$dir/orig", $text);
    daxdb_graba_grafico($s, 'docs', 'DOC', (string)$id, "$dir/orig", '');
}
$many = implode(',', array_fill(0, 21, 'EMPRESA'));
$many_values = implode('~', array_fill(0, 21, '01'));
$wide = implode(',', array_fill(0, 20, 'EMPRESA_' . str_repeat('X', 20)));
$wide_values = implode('~', array_fill(0, 20, str_repeat('v', 20)));
// [table, column, key, key columns]
$refused = [
    'IDENTI past 64 bits' => ['docs', 'DOC', '18446744073709551621', ''],
    'IDENTI 4294967301 (never row 5)' => ['docs', 'DOC', '4294967301', ''],
    'IDENTI with SQL' => ['docs', 'DOC', '5 OR 1=1', ''],
    'IDENTI with a point' => ['docs', 'DOC', '5.0', ''],
    'IDENTI empty' => ['docs', 'DOC', '', ''],
    'IDENTI with a blank' => ['docs', 'DOC', ' 5', ''],
    'column with a semicolon' => ['docs', 'DOC;', '5', ''],
    'column with a blank' => ['docs', 'DOC X', '5', ''],
    'column with a quote' => ['docs', "DOC'", '5', ''],
    'table with a semicolon' => ['docs;DELETE FROM docs', 'DOC', '5', ''],
    'key name with a blank' => ['docs', 'DOC', '01', 'EMPRESA OR'],
    'fewer values than names' => ['docs', 'DOC', '01', 'EMPRESA,CODIGO'],
    '21 key names' => ['docs', 'DOC', $many_values, $many],
    'key value of 100 characters' => ['docs', 'DOC', str_repeat('v', 100), 'EMPRESA'],
    'condition over 511 characters' => ['docs', 'DOC', $wide_values, $wide],
    'key value with a zero byte' => ['docs', 'DOC', "01\0", 'EMPRESA'],
    'missing table' => ['nodocs', 'DOC', '5', ''],
    'missing column' => ['docs', 'NODOC', '5', ''],
];
foreach ($refused as $label => [$table, $column, $key, $keys]) {
    $stored = daxdb_graba_grafico($s, $table, $column, $key, "$dir/in", $keys);
    $rc = $daxrc;
    file_put_contents("$dir/out", 'stale');
    $read = daxdb_lee_grafico($s, $table, $column, $key, "$dir/out", $keys);
    ob_start();
    $shown = daxdb_pantalla_grafico($s, $table, $column, $key, $keys);
    $page = ob_get_clean();
    clearstatcache();
    printf("%-32s %s %s %s rc %s, output file %s, page %d B\n", $label, var_export($stored, true),
           var_export($read, true), var_export($shown, true), $rc === 0 ? '0' : 'not 0',
           file_exists("$dir/out") ? 'left' : 'gone', strlen($page));
}
echo "daxtxt: $daxtxt\n";
$rows = [];
foreach ($original as $id => $text) {
    daxdb_lee_grafico($s, 'docs', 'DOC', (string)$id, "$dir/out", '');
    $rows[] = file_get_contents("$dir/out") === $text ? "row $id kept" : "row $id CHANGED";
}
echo implode(', ', $rows), "\n";

echo "missing file: ", var_export(daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/none", ''), true), "\n";
echo "directory as the file: ", var_export(daxdb_graba_grafico($s, 'docs', 'DOC', '5', $dir, ''), true), "\n";
// A FIFO never holds the call: refused as the file to store, and as the output.
exec('mkfifo ' . escapeshellarg("$dir/fifo"));
echo "FIFO as the file: ", var_export(daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$dir/fifo", ''), true), "\n";
echo "FIFO as the output: ", daxdb_lee_grafico($s, 'docs', 'DOC', '5', "$dir/fifo", ''), "\n";
echo "output folder missing: ", daxdb_lee_grafico($s, 'docs', 'DOC', '5', "$dir/no/out", ''), "\n";
echo "output is a directory: ", daxdb_lee_grafico($s, 'docs', 'DOC', '5', $dir, ''), is_dir($dir) ? " (kept)" : " (REMOVED)", "\n";
try {
    daxdb_pantalla_grafico($s, 'docs', 'DOC', '5');
} catch (ArgumentCountError $e) {
    echo "four arguments: ", get_class($e), "\n";
}
// The image tables are SQL Server's: elsewhere nothing is copied, a name ending in a
// point is refused (on SQL Server this database has none: each read fails).
echo "images: ", daxdb_grafico($s, "$dir/img", 'LOGO'), daxdb_graficot($s, "$dir/img", 'LOGO'),
     file_exists("$dir/img") ? ' file made' : ' no file', ", ", daxdb_grafico($s, 'logo.', 'LOGO'),
     daxdb_graficot($s, 'logo.', 'LOGO'), "\n";
var_dump(daxdb_lee_grafico('12345678901', 'docs', 'DOC', '5', "$dir/out", ''));
array_map('unlink', glob("$dir/*"));
rmdir($dir);
PHP);

// A product with no document way says so, and stores nothing.
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
file_put_contents("$s.tmp", 'x');
echo daxdb_graba_grafico($s, 'docs', 'DOC', '5', "$s.tmp", ''), " $daxrc $daxtxt\n";
echo daxdb_lee_grafico($s, 'docs', 'DOC', '5', "$s.tmp", ''), file_exists("$s.tmp") ? ' left' : ' gone', " $daxtxt\n";
PHP, ['WWW_TIPOBD' => 'MYSQL']);
echo "== no document way\n", $r['out'], $r['err'];
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECTF--
== sqlite
IDENTI past 64 bits              '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI 4294967301 (never row 5)  '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with SQL                  '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with a point              '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI empty                     '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with a blank              '1' '1' '1' rc not 0, output file left, page 0 B
column with a semicolon          '1' '1' '1' rc not 0, output file left, page 0 B
column with a blank              '1' '1' '1' rc not 0, output file left, page 0 B
column with a quote              '1' '1' '1' rc not 0, output file left, page 0 B
table with a semicolon           '1' '1' '1' rc not 0, output file left, page 0 B
key name with a blank            '1' '1' '1' rc not 0, output file left, page 0 B
fewer values than names          '1' '1' '1' rc not 0, output file left, page 0 B
21 key names                     '1' '1' '1' rc not 0, output file left, page 0 B
key value of 100 characters      '1' '1' '1' rc not 0, output file left, page 0 B
condition over 511 characters    '1' '1' '1' rc not 0, output file left, page 0 B
key value with a zero byte       '1' '1' '1' rc not 0, output file left, page 0 B
missing table                    '1' '1' '1' rc not 0, output file left, page 0 B
missing column                   '1' '1' '1' rc not 0, output file left, page 0 B
daxtxt: Error: SQLExecDirect
nativo=(%d) estado=(%s) error=(%a)

row 5 kept, row 6 kept
missing file: NULL
directory as the file: NULL
FIFO as the file: NULL
FIFO as the output: 1
output folder missing: 1
output is a directory: 1 (kept)
four arguments: ArgumentCountError
images: 00 no file, 10

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
sql.log entries: 9
== postgresql
IDENTI past 64 bits              '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI 4294967301 (never row 5)  '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with SQL                  '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with a point              '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI empty                     '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with a blank              '1' '1' '1' rc not 0, output file left, page 0 B
column with a semicolon          '1' '1' '1' rc not 0, output file left, page 0 B
column with a blank              '1' '1' '1' rc not 0, output file left, page 0 B
column with a quote              '1' '1' '1' rc not 0, output file left, page 0 B
table with a semicolon           '1' '1' '1' rc not 0, output file left, page 0 B
key name with a blank            '1' '1' '1' rc not 0, output file left, page 0 B
fewer values than names          '1' '1' '1' rc not 0, output file left, page 0 B
21 key names                     '1' '1' '1' rc not 0, output file left, page 0 B
key value of 100 characters      '1' '1' '1' rc not 0, output file left, page 0 B
condition over 511 characters    '1' '1' '1' rc not 0, output file left, page 0 B
key value with a zero byte       '1' '1' '1' rc not 0, output file left, page 0 B
missing table                    '1' '1' '1' rc not 0, output file left, page 0 B
missing column                   '1' '1' '1' rc not 0, output file left, page 0 B
daxtxt: Error: SQLExecDirect
nativo=(%d) estado=(%s) error=(%a)

row 5 kept, row 6 kept
missing file: NULL
directory as the file: NULL
FIFO as the file: NULL
FIFO as the output: 1
output folder missing: 1
output is a directory: 1 (kept)
four arguments: ArgumentCountError
images: 00 no file, 10

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
sql.log entries: 9
== sqlserver
IDENTI past 64 bits              '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI 4294967301 (never row 5)  '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with SQL                  '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with a point              '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI empty                     '1' '1' '1' rc not 0, output file left, page 0 B
IDENTI with a blank              '1' '1' '1' rc not 0, output file left, page 0 B
column with a semicolon          '1' '1' '1' rc not 0, output file left, page 0 B
column with a blank              '1' '1' '1' rc not 0, output file left, page 0 B
column with a quote              '1' '1' '1' rc not 0, output file left, page 0 B
table with a semicolon           '1' '1' '1' rc not 0, output file left, page 0 B
key name with a blank            '1' '1' '1' rc not 0, output file left, page 0 B
fewer values than names          '1' '1' '1' rc not 0, output file left, page 0 B
21 key names                     '1' '1' '1' rc not 0, output file left, page 0 B
key value of 100 characters      '1' '1' '1' rc not 0, output file left, page 0 B
condition over 511 characters    '1' '1' '1' rc not 0, output file left, page 0 B
key value with a zero byte       '1' '1' '1' rc not 0, output file left, page 0 B
missing table                    '1' '1' '1' rc not 0, output file left, page 0 B
missing column                   '1' '1' '1' rc not 0, output file left, page 0 B
daxtxt: Invalid column name 'NODOC'.
row 5 kept, row 6 kept
missing file: NULL
directory as the file: NULL
FIFO as the file: NULL
FIFO as the output: 1
output folder missing: 1
output is a directory: 1 (kept)
four arguments: ArgumentCountError
images: 11 no file, 11

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
sql.log entries: 12
== no document way
1 -1 Ninguna conexion puede guardar el documento (tipobd=3 tipobd1=0)
1 left Ninguna conexion puede leer el documento (tipobd=3 tipobd1=0)