--TEST--
AS/400 link: hostile or broken replies end the exchange with an error for the page, never a crash, a hang or a made-up row; the next statement opens a new link
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$fixture = "CREATE TABLE t (identi INTEGER PRIMARY KEY, nombre TEXT);\n"
         . "INSERT INTO t VALUES (1, 'uno'), (2, 'dos'), (3, 'tres'), (4, 'cuatro'), (5, 'cinco');\n";
// Each fault armed for the first reply (to the statement) or for the second (the
// first "03" batch), then the same statement again on a new link.
$page = AS400_ROWS . <<<'PHP'
$s = daxdb_sesion();
daxdb_ping($s);
foreach ($faults as [$fault, $where]) {
    daxdb_cmd($s, "BATCH 2");
    if ($where === 'statement') daxdb_cmd($s, "FAULT $fault");
    $t = microtime(true);
    $c = daxdb_exec($s, "0", "SELECT identi, nombre FROM MERKO_T ORDER BY identi");
    $exec = "rc=$daxrc";
    if ($where === 'batch') daxdb_cmd($s, "FAULT $fault");
    $logged = substr_count(@file_get_contents(getenv('WWW_ROOT') . '/tmp/sql.log') ?: '', 'dberr: ');
    $rows = str_replace("\n", ' ', rows($c));
    $txt = $daxtxt;
    // A fetch that fails answers "10" like the end of the data; the log tells them apart.
    preg_match_all('/^dberr: (.*)$/m', @file_get_contents(getenv('WWW_ROOT') . '/tmp/sql.log') ?: '', $m);
    $fetch_error = count($m[1]) > $logged + ($exec === 'rc=0' ? 0 : 1) ? ' log: ' . end($m[1]) : '';
    daxdb_ping($s);
    $c2 = daxdb_exec($s, "0", "SELECT nombre FROM MERKO_T WHERE identi = 5");
    printf("%-15s %-9s %-9s [%s] %s%s | then rc=%d %s%s\n", $fault, $where, $exec, $txt, $rows, $fetch_error, $daxrc,
           str_replace("\n", ' ', rows($c2)), microtime(true) - $t > 5 ? ' SLOW' : '');
}
PHP;
$faults = [['split', 'statement'], ['split', 'batch'], ['close', 'statement'], ['close', 'batch'],
           ['err', 'statement'], ['err', 'batch'], ['frame-long', 'statement'], ['frame-short', 'statement'],
           ['frame-negative', 'statement'], ['frame-nondigit', 'batch'], ['frame-huge', 'statement'],
           ['ilongi-long', 'statement'], ['ilen-long', 'statement'], ['ilen-nondigit', 'statement'],
           ['rows-lie', 'statement'], ['rows-lie', 'batch'], ['columns-bad', 'statement'],
           ['precision-huge', 'statement'], ['silent', 'statement'], ['silent', 'batch']];
$s = as400_start($fixture);
foreach (['0', '1'] as $ebcdic) {
    $r = as400_page($s, '$faults = ' . var_export($faults, true) . ";\n" . $page,
                    ['WWW_EBCDIC' => $ebcdic, 'WWW_COMPRI' => $ebcdic, 'KETU_LINK_TIMEOUT' => '1']);
    echo "WWW_EBCDIC=$ebcdic\n", $r['out'], $r['err'] === '' || str_starts_with($r['err'], 'ketu: daxdb_ping') ? '' : $r['err'];
    echo "sql.log entries: ", substr_count($r['sql.log'], 'dberr: '), "\n";
}
as400_stop($s);
?>
--EXPECT--
WWW_EBCDIC=0
split           statement rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | then rc=0 cinco fetch='10'
split           batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | then rc=0 cinco fetch='10'
close           statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | then rc=0 cinco fetch='10'
close           batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] | then rc=0 cinco fetch='10'
err             statement rc=-204   [SQL0204 tabla no encontrada (fallo provocado)] fetch='10' | then rc=0 cinco fetch='10'
err             batch     rc=0      [] 1|uno 2|dos fetch='10' log: -501  [SQL0501 cursor no abierto (fallo provocado)] | then rc=0 cinco fetch='10'
frame-long      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | then rc=0 cinco fetch='10'
frame-short     statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | then rc=0 cinco fetch='10'
frame-negative  statement rc=-9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [-000000050]] fetch='10' | then rc=0 cinco fetch='10'
frame-nondigit  batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [00000abcde]] | then rc=0 cinco fetch='10'
frame-huge      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: longitud de trama 9999999999 fuera de 10..65999] fetch='10' | then rc=0 cinco fetch='10'
ilongi-long     statement rc=-9996  [Respuesta del ISERIES no valida: longitud declarada 99999 mayor que la respuesta (68)] fetch='10' | then rc=0 cinco fetch='10'
ilen-long       statement rc=-9996  [Respuesta del ISERIES no valida: el bloque de columnas (60000) pasa del final de la respuesta (68)] fetch='10' | then rc=0 cinco fetch='10'
ilen-nondigit   statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | then rc=0 cinco fetch='10'
rows-lie        statement rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: la fila 3 del bloque no esta en la respuesta (7 filas anunciadas)] | then rc=0 cinco fetch='10'
rows-lie        batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro fetch='10' log: -9996  [Respuesta del ISERIES no valida: la fila 3 del bloque no esta en la respuesta (7 filas anunciadas)] | then rc=0 cinco fetch='10'
columns-bad     statement rc=-9996  [Respuesta del ISERIES no valida: columna 0: campo tipo no valido (x)] fetch='10' | then rc=0 cinco fetch='10'
precision-huge  statement rc=-9996  [Respuesta del ISERIES no valida: columna 0: campo longitud no valido (99999)] fetch='10' | then rc=0 cinco fetch='10'
silent          statement rc=-9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] fetch='10' | then rc=0 cinco fetch='10'
silent          batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] | then rc=0 cinco fetch='10'
sql.log entries: 18
WWW_EBCDIC=1
split           statement rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | then rc=0 cinco fetch='10'
split           batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | then rc=0 cinco fetch='10'
close           statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | then rc=0 cinco fetch='10'
close           batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] | then rc=0 cinco fetch='10'
err             statement rc=-204   [SQL0204 tabla no encontrada (fallo provocado)] fetch='10' | then rc=0 cinco fetch='10'
err             batch     rc=0      [] 1|uno 2|dos fetch='10' log: -501  [SQL0501 cursor no abierto (fallo provocado)] | then rc=0 cinco fetch='10'
frame-long      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | then rc=0 cinco fetch='10'
frame-short     statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | then rc=0 cinco fetch='10'
frame-negative  statement rc=-9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [-000000050]] fetch='10' | then rc=0 cinco fetch='10'
frame-nondigit  batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [00000abcde]] | then rc=0 cinco fetch='10'
frame-huge      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: longitud de trama 9999999999 fuera de 10..65999] fetch='10' | then rc=0 cinco fetch='10'
ilongi-long     statement rc=-9996  [Respuesta del ISERIES no valida: longitud declarada 99999 mayor que la respuesta (68)] fetch='10' | then rc=0 cinco fetch='10'
ilen-long       statement rc=-9996  [Respuesta del ISERIES no valida: el bloque de columnas (60000) pasa del final de la respuesta (68)] fetch='10' | then rc=0 cinco fetch='10'
ilen-nondigit   statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | then rc=0 cinco fetch='10'
rows-lie        statement rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: la fila 3 del bloque no esta en la respuesta (7 filas anunciadas)] | then rc=0 cinco fetch='10'
rows-lie        batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro fetch='10' log: -9996  [Respuesta del ISERIES no valida: la fila 3 del bloque no esta en la respuesta (7 filas anunciadas)] | then rc=0 cinco fetch='10'
columns-bad     statement rc=-9996  [Respuesta del ISERIES no valida: columna 0: campo tipo no valido (x)] fetch='10' | then rc=0 cinco fetch='10'
precision-huge  statement rc=-9996  [Respuesta del ISERIES no valida: columna 0: campo longitud no valido (99999)] fetch='10' | then rc=0 cinco fetch='10'
silent          statement rc=-9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] fetch='10' | then rc=0 cinco fetch='10'
silent          batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] | then rc=0 cinco fetch='10'
sql.log entries: 18