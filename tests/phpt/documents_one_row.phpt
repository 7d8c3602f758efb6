--TEST--
Documents from hostile arguments on every product: a column that holds no documents, a key of several rows, a bad name beside an existing output file, a store from a file whose size reads 0; each answers "1" with a reason or stores the bytes, no worker ends, no other row changes
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends('', true, true);
$types = ['sqlite' => 'blob', 'postgresql' => 'bytea', 'sqlserver' => 'image',
          'oracle-sqlite' => 'blob', 'oracle-postgresql' => 'bytea'];
foreach ($backends as $name => $b) {
    $null = $name === 'oracle-postgresql' ? "''::bytea" : 'NULL';
    ketu_backend_sql($b, "CREATE TABLE docs (IDENTI integer, EMPRESA varchar(10), CODIGO varchar(10), DOC {$types[$name]});
        INSERT INTO docs VALUES (1, '01', 'A1', NULL);
        INSERT INTO docs VALUES (2, '01', 'A2', NULL);
        INSERT INTO docs VALUES (3, '02', 'A1', NULL);");
    if ($name === 'sqlserver')
        ketu_backend_sql($b, "CREATE TABLE XW_IMAGEN (LISINTERNO varchar(20), DOCU varchar(20));
            INSERT INTO XW_IMAGEN VALUES ('LOGO', 'A1');
            CREATE TABLE XW_IMAGENT (LISINTERNO varchar(20), DOCU image);
            INSERT INTO XW_IMAGENT VALUES ('TWICE', 'one');
            INSERT INTO XW_IMAGENT VALUES ('TWICE', 'two');");
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT') . '/docs';
mkdir($dir);
// Every row's columns, documents included, as the page would see them.
$rows = function () use ($s, $dir) {
    $out = [];
    $c = daxdb_exec($s, '0', 'SELECT IDENTI, EMPRESA, CODIGO FROM docs ORDER BY IDENTI');
    while (daxdb_fetch($c, $row) === '') {
        $r = array_values(array_map('trim', $row));
        @unlink("$dir/row");
        daxdb_lee_grafico($s, 'docs', 'DOC', $r[0], "$dir/row", 'IDENTI');
        $out[] = implode('|', $r) . '|' . (is_file("$dir/row") ? var_export(file_get_contents("$dir/row"), true) : '-');
    }
    return implode(' / ', $out);
};
file_put_contents("$dir/in", 'new document');
echo "store row 1: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'IDENTI'), "\n";
$before = $rows();
echo "rows: $before\n";

// [function, column, key, key columns]
$cases = [
    'store, varchar column' => ['graba', 'CODIGO', '1', 'IDENTI'],
    'read, varchar column' => ['lee', 'CODIGO', '1', 'IDENTI'],
    'page, varchar column' => ['pantalla', 'CODIGO', '1', 'IDENTI'],
    'store, integer column' => ['graba', 'IDENTI', '1', 'IDENTI'],
    'read, integer column' => ['lee', 'IDENTI', '1', 'IDENTI'],
    'store, key of two rows' => ['graba', 'DOC', '01', 'EMPRESA'],
    'read, key of two rows' => ['lee', 'DOC', '01', 'EMPRESA'],
    'page, key of two rows' => ['pantalla', 'DOC', '01', 'EMPRESA'],
    'store, key of no row' => ['graba', 'DOC', '9', 'IDENTI'],
    'read, key of no row' => ['lee', 'DOC', '9', 'IDENTI'],
];
foreach ($cases as $label => [$fn, $column, $key, $keys]) {
    file_put_contents("$dir/out", 'kept');
    $daxtxt = '';
    ob_start();
    $r = match ($fn) {
        'graba' => daxdb_graba_grafico($s, 'docs', $column, $key, "$dir/in", $keys),
        'lee' => daxdb_lee_grafico($s, 'docs', $column, $key, "$dir/out", $keys),
        'pantalla' => daxdb_pantalla_grafico($s, 'docs', $column, $key, $keys),
    };
    $page = ob_get_clean();
    printf("%-24s %s, output %s, page %d B: %s\n", $label, var_export($r, true),
           @file_get_contents("$dir/out") === 'kept' ? 'kept' : 'CHANGED', strlen($page), strtok($daxtxt, "\n"));
}
$after = $rows();
echo "rows ", $after === $before ? 'unchanged' : "CHANGED: $after", "\n";

// A bad name is refused before the output file is opened: an existing one stays.
file_put_contents("$dir/out", 'kept');
chmod("$dir/out", 0444);
echo "bad table name: ", daxdb_lee_grafico($s, 'docs;x', 'DOC', '1', "$dir/out", 'IDENTI'), ' ',
     is_file("$dir/out") && file_get_contents("$dir/out") === 'kept' ? 'file kept' : 'FILE GONE', "\n";
chmod("$dir/out", 0644);

// /proc files say 0 bytes and have some: what they hold is stored, never an empty document.
$want = file_get_contents('/proc/version');
echo "store /proc/version: ", daxdb_graba_grafico($s, 'docs', 'DOC', '3', '/proc/version', 'IDENTI'), ' ';
daxdb_lee_grafico($s, 'docs', 'DOC', '3', "$dir/out", 'IDENTI');
echo strlen($want) > 0 && file_get_contents("$dir/out") === $want ? 'same bytes' : 'DIFFERENT (' . filesize("$dir/out") . ' B)', "\n";
// A file that is really empty is still an empty document.
file_put_contents("$dir/empty", '');
echo "store an empty file: ", daxdb_graba_grafico($s, 'docs', 'DOC', '2', "$dir/empty", 'IDENTI'), "\n";
echo "rows: ", $rows(), "\n";

// The image tables are SQL Server's.
if (getenv('WWW_TIPOBD') === 'SQLSERVER') {
    file_put_contents("$dir/out", 'kept');
    echo "daxdb_grafico, varchar DOCU: ", daxdb_grafico($s, "$dir/out", 'LOGO'), ' ',
         file_get_contents("$dir/out") === 'kept' ? 'kept' : 'CHANGED', ": ", strtok($daxtxt, "\n"), "\n";
    echo "daxdb_graficot, two rows: ", daxdb_graficot($s, "$dir/out", 'TWICE'), ' ',
         file_get_contents("$dir/out") === 'kept' ? 'kept' : 'CHANGED', ": ", strtok($daxtxt, "\n"), "\n";
}
echo "worker alive: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'IDENTI'), "\n";
PHP);
ketu_drop_backends($backends);
?>
--EXPECTF--
== sqlite
store row 1: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|''
store, varchar column    '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
read, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
page, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
store, integer column    '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
read, integer column     '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
store, key of two rows   '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
read, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
page, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
store, key of no row     '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
read, key of no row      '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
rows unchanged
bad table name: 1 file kept
store /proc/version: 0 same bytes
store an empty file: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|'%a'
worker alive: 0
== postgresql
store row 1: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|''
store, varchar column    '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
read, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
page, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
store, integer column    '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
read, integer column     '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
store, key of two rows   '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
read, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
page, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
store, key of no row     '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
read, key of no row      '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
rows unchanged
bad table name: 1 file kept
store /proc/version: 0 same bytes
store an empty file: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|'%a'
worker alive: 0
== sqlserver
store row 1: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|''
store, varchar column    '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
read, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
page, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
store, integer column    '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
read, integer column     '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
store, key of two rows   '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
read, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
page, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
store, key of no row     '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
read, key of no row      '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
rows unchanged
bad table name: 1 file kept
store /proc/version: 0 same bytes
store an empty file: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|'%a'
daxdb_grafico, varchar DOCU: 1 kept: La columna DOCU de XW_IMAGEN no guarda documentos: %s
daxdb_graficot, two rows: 1 kept: La condicion (LISINTERNO = 'TWICE') de XW_IMAGENT cumple 2 filas: un documento es una sola fila
worker alive: 0
== oracle-sqlite
store row 1: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|''
store, varchar column    '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
read, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
page, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
store, integer column    '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
read, integer column     '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
store, key of two rows   '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
read, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
page, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
store, key of no row     '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
read, key of no row      '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
rows unchanged
bad table name: 1 file kept
store /proc/version: 0 same bytes
store an empty file: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|'%a'
worker alive: 0
== oracle-postgresql
store row 1: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|''
store, varchar column    '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
read, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
page, varchar column     '1', output kept, page 0 B: La columna CODIGO de DOCS no guarda documentos: %s
store, integer column    '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
read, integer column     '1', output kept, page 0 B: La columna IDENTI de DOCS no guarda documentos: %s
store, key of two rows   '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
read, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
page, key of two rows    '1', output kept, page 0 B: La condicion (EMPRESA = '01') de DOCS cumple %s: un documento es una sola fila
store, key of no row     '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
read, key of no row      '1', output kept, page 0 B: Ninguna fila de DOCS cumple la condicion (IDENTI = '9')
rows unchanged
bad table name: 1 file kept
store /proc/version: 0 same bytes
store an empty file: 0
rows: 1|01|A1|'new document' / 2|01|A2|'' / 3|02|A1|'%a'
worker alive: 0