--TEST--
AS/400 link: documents against hostile or broken listeners (split frames, the socket closed mid-document, ERR replies early and late, lying lengths, silence) end with an error for the page and no file left behind; a failed link stays failed until its session ends
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$fixture = "CREATE TABLE docs (identi INTEGER PRIMARY KEY, foto BLOB);\nINSERT INTO docs (identi) VALUES (1);\n";
// Each fault armed for the next document exchange; then a read on a new link must give
// the stored document whole.
$page = <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT') . '/tmp';
// Every byte value, "A" first: a frame whose header lies short leaves "ABCDEFGHIJ" to
// be read as the next header.
$doc = substr(str_repeat(implode('', array_map('chr', array_merge(range(65, 255), range(0, 64)))), 40), 0, 10000);
file_put_contents("$dir/in.bin", $doc);
echo "stored: ", daxdb_graba_grafico($s, "docs", "foto", "1", "$dir/in.bin", ""), "\n";
daxdb_end($s);
foreach ($faults as [$fault, $op]) {
    $s = daxdb_sesion();
    $daxrc = 0; $daxtxt = '';
    daxdb_cmd($s, "FAULT $fault");
    $t = microtime(true);
    $shown = '';
    if ($op === 'store') $a = daxdb_graba_grafico($s, "docs", "foto", "1", "$dir/in.bin", "");
    if ($op === 'read') $a = daxdb_lee_grafico($s, "docs", "foto", "1", "$dir/out.bin", "");
    if ($op === 'page') {
        ob_start();
        $a = daxdb_pantalla_grafico($s, "docs", "foto", "1", "");
        $shown = ob_get_clean();
    }
    $result = sprintf("%s rc=%d [%s]", $a, $daxrc, $daxtxt);
    $left = $op === 'read' ? (file_exists("$dir/out.bin") ? ' file left' : ' no file') : '';
    if ($op === 'page') $left = ' shown ' . strlen($shown);
    // The same session: a link that failed stays failed until the session ends.
    $daxrc = 0;
    $same = daxdb_lee_grafico($s, "docs", "foto", "1", "$dir/after.bin", "") . " rc=$daxrc";
    @unlink("$dir/after.bin");
    daxdb_end($s);
    $s = daxdb_sesion();
    $then = daxdb_lee_grafico($s, "docs", "foto", "1", "$dir/after.bin", "");
    printf("%-14s %-5s %s%s | same %s | next %s %s%s\n", $fault, $op, $result, $left, $same, $then,
           file_get_contents("$dir/after.bin") === $doc ? 'whole' : 'DIFFERENT', microtime(true) - $t > 5 ? ' SLOW' : '');
    daxdb_end($s);
    @unlink("$dir/out.bin");
}
PHP;
$faults = [['split', 'store'], ['split', 'read'], ['split', 'page'], ['close', 'store'], ['close', 'read'],
           ['close', 'page'], ['err', 'store'], ['err', 'read'], ['err', 'page'], ['err-late', 'read'], ['err-late', 'page'],
           ['doc-short', 'read'], ['doc-errlen', 'store'], ['doc-errlen', 'read'], ['frame-long', 'read'],
           ['frame-short', 'read'], ['frame-negative', 'store'], ['frame-nondigit', 'read'], ['frame-huge', 'read'],
           ['frame-huge', 'store'], ['silent', 'store'], ['silent', 'read']];
$s = as400_start($fixture);
$outputs = [];
foreach (['0', '1'] as $ebcdic) {
    $r = as400_page($s, '$faults = ' . var_export($faults, true) . ";\n" . $page,
                    ['WWW_EBCDIC' => $ebcdic, 'WWW_COMPRI' => $ebcdic, 'KETU_LINK_TIMEOUT' => '1', 'WWW_GLOBAL' => '4']);
    $outputs[] = $r['out'] . $r['err'];
    if ($ebcdic === '0') {
        // What failed on the way is in sql.log beside the connection message.
        preg_match_all('/^dberr: -9998  \[Conexion ISERIE \[\d+\] no disponible\. Subsistema activo \?<br>\] \((.*)\)$/m', $r['sql.log'], $m);
        // (a store whose listener closes fails on a send or on the reply, as the timing goes)
        $why = array_unique(array_filter($m[1], fn($w) => !str_starts_with($w, 'fallo al enviar')));
        echo "sql.log: ", substr_count($r['sql.log'], 'dberr: '), " entries; link failures:\n  ", implode("\n  ", $why), "\n";
    }
}
as400_stop($s);
echo $outputs[0];
if ($outputs[1] !== $outputs[0]) echo "WWW_EBCDIC=1 differs:\n", $outputs[1];
?>
--EXPECTF--
sql.log: 33 entries; link failures:
  el servidor cerro la conexion
  trama de documento de 5 bytes, sin su cabecera de 10
  texto de error de 72 bytes mayor que la respuesta (22)
  cabecera de trama no numerica [ABCDEFGHIJ]
  cabecera de trama no numerica [-000000050]
  cabecera de trama no numerica [00000abcde]
  longitud de trama 9999999999 fuera de 10..65999
  sin respuesta en 1 s
stored: 0
split          store 0 rc=0 [] | same 0 rc=0 | next 0 whole
split          read  0 rc=0 [] file left | same 0 rc=0 | next 0 whole
split          page  0 rc=0 [] shown 10000 | same 0 rc=0 | next 0 whole
close          store 1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] | same 1 rc=-9998 | next 0 whole
close          read  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] no file | same 1 rc=-9998 | next 0 whole
close          page  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] shown 4076 | same 1 rc=-9998 | next 0 whole
err            store 1 rc=-901 [CPF9898 documento rechazado (fallo provocado)] | same 0 rc=0 | next 0 whole
err            read  1 rc=-17 [CPF9898 documento no disponible (fallo provocado)] no file | same 0 rc=0 | next 0 whole
err            page  1 rc=-17 [CPF9898 documento no disponible (fallo provocado)] shown 0 | same 0 rc=0 | next 0 whole
err-late       read  1 rc=-17 [CPF9898 lectura interrumpida (fallo provocado)] no file | same 0 rc=0 | next 0 whole
err-late       page  1 rc=-17 [CPF9898 lectura interrumpida (fallo provocado)] shown 4076 | same 0 rc=0 | next 0 whole
doc-short      read  1 rc=-9996 [Respuesta del ISERIES no valida: trama de documento de 5 bytes, sin su cabecera de 10] no file | same 1 rc=-9998 | next 0 whole
doc-errlen     store 1 rc=-9996 [Respuesta del ISERIES no valida: texto de error de 72 bytes mayor que la respuesta (22)] | same 1 rc=-9998 | next 0 whole
doc-errlen     read  1 rc=-9996 [Respuesta del ISERIES no valida: texto de error de 72 bytes mayor que la respuesta (22)] no file | same 1 rc=-9998 | next 0 whole
frame-long     read  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] no file | same 1 rc=-9998 | next 0 whole
frame-short    read  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] no file | same 1 rc=-9998 | next 0 whole
frame-negative store 1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] | same 1 rc=-9998 | next 0 whole
frame-nondigit read  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] no file | same 1 rc=-9998 | next 0 whole
frame-huge     read  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] no file | same 1 rc=-9998 | next 0 whole
frame-huge     store 1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] | same 1 rc=-9998 | next 0 whole
silent         store 1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] | same 1 rc=-9998 | next 0 whole
silent         read  1 rc=-9998 [Conexion ISERIE [%d] no disponible. Subsistema activo ?<br>] no file | same 1 rc=-9998 | next 0 whole
