<?php
// One call of the module with the numbers the request brings (s: a session, c: a
// cursor), as a page that was handed them would make it; answers its result, the row
// or dictionary it filled, and what it printed, as JSON. who names the caller's files.
$f = (string)($_GET['f'] ?? '');
$s = (string)($_GET['s'] ?? '');
$c = (string)($_GET['c'] ?? '');
$k = (string)(int)($_GET['k'] ?? 1);  // the CLIENTES row of the document functions
$who = preg_replace('/[^a-z]/', '', (string)($_GET['who'] ?? 'x'));
$files = __DIR__ . "/files";
$row = 'untouched';
ob_start();
switch ($f) {
    case 'daxdb_fetch': $r = daxdb_fetch($c, $row); break;
    case 'daxdb_diccio': $r = daxdb_diccio($c, $row); break;
    case 'daxdb_exec': $r = daxdb_exec($s, '0', 'SELECT id, nombre FROM t ORDER BY id'); break;
    case 'daxdb_exec cursor': $r = daxdb_exec($s, $c, 'DELETE FROM t'); break;
    case 'daxdb_informa': $r = daxdb_informa($s, 'DATO', "de-$who", ''); break;
    case 'daxdb_revisa': $r = daxdb_revisa($s); break;
    case 'daxdb_entorno': $r = daxdb_entorno($s); break;
    case 'daxdb_valor': $r = daxdb_valor($s, 'WWW_NOMBREBD'); break;
    case 'daxdb_entolocal': $r = daxdb_entolocal($s, 'WWW_NOMBREBD'); break;
    case 'daxdb_daxbase': $r = daxdb_daxbase($s, 'T'); break;
    case 'daxdb_usuario': $r = daxdb_usuario($s); break;
    case 'daxdb_idioma': $r = daxdb_idioma($s); break;
    case 'daxdb_tradu': $r = daxdb_tradu($s, 'clave', 'texto'); break;
    case 'daxdb_system': $r = daxdb_system($s, "touch $files/system-$who"); break;
    case 'daxdb_search_ini': $r = daxdb_search_ini($s, "$files/search-$who.txt"); break;
    case 'daxdb_search_file': $r = daxdb_search_file($s, "$files/listado.txt", 'linea', '0', '0', '0', '1'); break;
    case 'daxdb_search_close': $r = daxdb_search_close($s); break;
    case 'daxdb_graba_grafico': $r = daxdb_graba_grafico($s, 'CLIENTES', 'FOTO', $k, "$files/doc-$who.bin", ''); break;
    case 'daxdb_lee_grafico': $r = daxdb_lee_grafico($s, 'CLIENTES', 'FOTO', $k, "$files/read-$who.bin", ''); break;
    case 'daxdb_pantalla_grafico': $r = daxdb_pantalla_grafico($s, 'CLIENTES', 'FOTO', $k, ''); break;
    case 'daxdb_grafico': $r = daxdb_grafico($s, "$files/grafico-$who.bin", 'x'); break;
    case 'daxdb_graficot': $r = daxdb_graficot($s, "$files/graficot-$who.bin", 'x'); break;
    case 'daxdb_ping': $r = daxdb_ping($s); break;
    case 'daxdb_cmd': $r = daxdb_cmd($s, 'DSPLIB'); break;
    case 'daxdb_cls': $r = daxdb_cls($s, 'X'); break;
    case 'daxdb_end': $r = daxdb_end($s); break;
    default: $r = "unknown function $f";
}
$out = ob_get_clean();
header('Content-Type: application/json');
echo json_encode(['r' => var_export($r, true), 'row' => $row, 'out' => $out]);
