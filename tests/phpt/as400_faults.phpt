--TEST--
AS/400 link: hostile or broken replies (lying lengths and row counts among them) end the exchange with an error for the page, never a crash, a hang or a made-up row; a failed link stays failed until its session ends
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$fixture = "CREATE TABLE t (identi INTEGER PRIMARY KEY, nombre TEXT);\n"
         . "INSERT INTO t VALUES (1, 'uno'), (2, 'dos'), (3, 'tres'), (4, 'cuatro'), (5, 'cinco');\n";
// Each fault on a session of its own, armed for the first reply (to the statement) or
// for the second (the first "03" batch). Then, on the same session, a ping and a
// statement: a link that failed stays failed, with no new link opened behind the
// page's back; and on the next session (the same slot, after daxdb_end) the link
// works again.
$page = AS400_ROWS . <<<'PHP'
foreach ($faults as [$fault, $where]) {
    $s = daxdb_sesion();
    daxdb_ping($s);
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
    $ping = daxdb_ping($s);
    daxdb_exec($s, "0", "SELECT nombre FROM MERKO_T WHERE identi = 5");
    $same = "ping=$ping rc=$daxrc";
    daxdb_end($s);
    $s = daxdb_sesion();
    daxdb_ping($s);
    $c2 = daxdb_exec($s, "0", "SELECT nombre FROM MERKO_T WHERE identi = 5");
    printf("%-15s %-9s %-9s [%s] %s%s | same session %s | next rc=%d %s%s\n", $fault, $where, $exec, $txt, $rows,
           $fetch_error, $same, $daxrc, str_replace("\n", ' ', rows($c2)), microtime(true) - $t > 5 ? ' SLOW' : '');
    daxdb_end($s);
}
PHP;
$faults = [['split', 'statement'], ['split', 'batch'], ['close', 'statement'], ['close', 'batch'],
           ['err', 'statement'], ['err', 'batch'], ['frame-long', 'statement'], ['frame-short', 'statement'],
           ['frame-negative', 'statement'], ['frame-nondigit', 'batch'], ['frame-huge', 'statement'],
           ['ilongi-long', 'statement'], ['ilongi-long', 'batch'], ['ilongi-short', 'statement'],
           ['ilongi-short', 'batch'], ['ilen-long', 'statement'], ['ilen-nondigit', 'statement'],
           ['rows-lie', 'statement'], ['rows-lie', 'batch'], ['rows-short', 'statement'], ['rows-short', 'batch'],
           ['columns-bad', 'statement'], ['precision-huge', 'statement'],
           ['silent', 'statement'], ['silent', 'batch']];
$s = as400_start($fixture);
foreach (['0', '1'] as $ebcdic) {
    $r = as400_page($s, '$faults = ' . var_export($faults, true) . ";\n" . $page,
                    ['WWW_EBCDIC' => $ebcdic, 'WWW_COMPRI' => $ebcdic, 'KETU_LINK_TIMEOUT' => '1',
                     'WWW_THTIMEOUT' => '10', 'WWW_GLOBAL' => '4'], ['entorno.ini' => "WWW_TEST          1\n"]);
    echo "WWW_EBCDIC=$ebcdic\n", $r['out'], $r['err'] === '' || str_starts_with($r['err'], 'ketu: daxdb_ping') ? '' : $r['err'];
    echo "sql.log entries: ", substr_count($r['sql.log'], 'dberr: '), "\n";
    // The link a failure closed is not opened again: every slot opened one link per session.
    echo "links opened: ", substr_count($r['session'], 'db400_abrir_bd. Inicio conexion'), "\n";
}
as400_stop($s);
?>
--EXPECT--
WWW_EBCDIC=0
split           statement rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
split           batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
close           statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
close           batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
err             statement rc=-204   [SQL0204 tabla no encontrada (fallo provocado)] fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
err             batch     rc=0      [] 1|uno 2|dos fetch='10' log: -501  [SQL0501 cursor no abierto (fallo provocado)] | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
frame-long      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-short     statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-negative  statement rc=-9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [-000000050]] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-nondigit  batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [00000abcde]] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-huge      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: longitud de trama 9999999999 fuera de 10..65999] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-long     statement rc=-9996  [Respuesta del ISERIES no valida: longitud declarada 99999 mayor que la respuesta (68)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-long     batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: longitud declarada 99999 mayor que la respuesta (32)] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-short    statement rc=-9996  [Respuesta del ISERIES no valida: longitud declarada 66 menor que la respuesta (68)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-short    batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: longitud declarada 30 menor que la respuesta (32)] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilen-long       statement rc=-9996  [Respuesta del ISERIES no valida: el bloque de columnas (60000) pasa del final de la respuesta (68)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilen-nondigit   statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-lie        statement rc=-9996  [Respuesta del ISERIES no valida: la fila 3 de las 7 anunciadas no esta entera en la respuesta] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-lie        batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro fetch='10' log: -9996  [Respuesta del ISERIES no valida: la fila 3 de las 7 anunciadas no esta entera en la respuesta] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-short      statement rc=-9996  [Respuesta del ISERIES no valida: las 1 filas anunciadas acaban en el byte 63 y la respuesta en el 68] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-short      batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: las 1 filas anunciadas acaban en el byte 25 y la respuesta en el 32] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
columns-bad     statement rc=-9996  [Respuesta del ISERIES no valida: columna 0: campo tipo no valido (x)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
precision-huge  statement rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
silent          statement rc=-9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
silent          batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
sql.log entries: 42
links opened: 50
WWW_EBCDIC=1
split           statement rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
split           batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
close           statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
close           batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
err             statement rc=-204   [SQL0204 tabla no encontrada (fallo provocado)] fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
err             batch     rc=0      [] 1|uno 2|dos fetch='10' log: -501  [SQL0501 cursor no abierto (fallo provocado)] | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
frame-long      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: el servidor cerro la conexion] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-short     statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-negative  statement rc=-9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [-000000050]] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-nondigit  batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: cabecera de trama no numerica [00000abcde]] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
frame-huge      statement rc=-9997  [Comunicacion con el ISERIES interrumpida: longitud de trama 9999999999 fuera de 10..65999] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-long     statement rc=-9996  [Respuesta del ISERIES no valida: longitud declarada 99999 mayor que la respuesta (68)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-long     batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: longitud declarada 99999 mayor que la respuesta (32)] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-short    statement rc=-9996  [Respuesta del ISERIES no valida: longitud declarada 66 menor que la respuesta (68)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilongi-short    batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: longitud declarada 30 menor que la respuesta (32)] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilen-long       statement rc=-9996  [Respuesta del ISERIES no valida: el bloque de columnas (60000) pasa del final de la respuesta (68)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
ilen-nondigit   statement rc=-9996  [Respuesta del ISERIES no valida: longitud de la respuesta o del bloque de columnas no valida] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-lie        statement rc=-9996  [Respuesta del ISERIES no valida: la fila 3 de las 7 anunciadas no esta entera en la respuesta] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-lie        batch     rc=0      [] 1|uno 2|dos 3|tres 4|cuatro fetch='10' log: -9996  [Respuesta del ISERIES no valida: la fila 3 de las 7 anunciadas no esta entera en la respuesta] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-short      statement rc=-9996  [Respuesta del ISERIES no valida: las 1 filas anunciadas acaban en el byte 63 y la respuesta en el 68] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
rows-short      batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9996  [Respuesta del ISERIES no valida: las 1 filas anunciadas acaban en el byte 25 y la respuesta en el 32] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
columns-bad     statement rc=-9996  [Respuesta del ISERIES no valida: columna 0: campo tipo no valido (x)] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
precision-huge  statement rc=0      [] 1|uno 2|dos 3|tres 4|cuatro 5|cinco fetch='10' | same session ping=0 rc=0 | next rc=0 cinco fetch='10'
silent          statement rc=-9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] fetch='10' | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
silent          batch     rc=0      [] 1|uno 2|dos fetch='10' log: -9997  [Comunicacion con el ISERIES interrumpida: sin respuesta en 1 s] | same session ping=1 rc=-9998 | next rc=0 cinco fetch='10'
sql.log entries: 42
links opened: 50
