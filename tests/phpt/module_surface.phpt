--TEST--
The module registers its functions with their parameter names and answers phpinfo
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
$ext = new ReflectionExtension('ketu');
var_dump($ext->getVersion());
foreach ($ext->getFunctions() as $f) {
    $params = array_map(fn($p) => ($p->isPassedByReference() ? '&' : '') . '$' . $p->getName(), $f->getParameters());
    echo $f->getName(), '(', implode(', ', $params), ")\n";
}
ob_start();
$ext->info();
$info = ob_get_clean();
echo trim($info), "\n";
kdaxinfo();
kdaxinfo();
?>
--EXPECTF--
NULL
daxdb_sesion()
daxdb_end($sesion)
daxdb_search_ini($sesion, $documento)
daxdb_search_file($para1, $para2, $para3, $para4, $para5, $para6, $para7)
daxdb_search_close($sesion)
daxdb_informa($para1, $para2, $para3, $para4)
daxdb_revisa($sesion)
daxdb_entorno($sesion)
daxdb_exec($para1, $para2, $para3)
daxdb_fetch($sesion, &$documento)
daxdb_diccio($sesion, &$documento)
daxdb_encrip_on($sesion)
daxdb_encrip_off($sesion)
daxdb_killdll()
daxdb_system($sesion, $documento)
daxdb_putenv($sesion, $documento)
daxdb_daxbase($sesion, $documento)
daxdb_entolocal($sesion, $documento)
daxdb_load($sesion)
daxdb_usuario($sesion)
daxdb_idioma($sesion)
daxdb_valor($sesion, $documento)
daxdb_pantalla_grafico($para1, $para2, $para3, $para4, $para5)
daxdb_lee_grafico($para1, $para2, $para3, $para4, $para5, $para6)
daxdb_graba_grafico($para1, $para2, $para3, $para4, $para5, $para6)
daxdb_grafico($para1, $para2, $para3)
daxdb_graficot($para1, $para2, $para3)
kdaxinfo()
daxdb_valida_usuario($para1, $para2, $para3, $para4)
daxdb_tradu($para1, $para2, $para3)
daxdb_ping($sesion)
daxdb_cmd($sesion, $documento)
daxdb_cls($sesion, $documento)
ketu_status()
ketu

GetText Support => enabled
KETU_INFO. Hola mundo entero %d ***TEST***<br>
KETU_INFO. Hola mundo entero %d ***TEST***<br>
