--TEST--
The module registers its functions with their parameter names, its version and directives, and answers phpinfo
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
$ext = new ReflectionExtension('ketu');
var_dump($ext->getVersion(), phpversion('ketu') === $ext->getVersion());
foreach (ini_get_all('ketu') as $name => $v) echo "$name=", json_encode($v['global_value'], JSON_UNESCAPED_SLASHES), " access=$v[access]\n";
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
// Once a call has started it: the process's state, a session held.
$s = daxdb_sesion();
ob_start();
$ext->info();
preg_match_all('/^(Root|Trace level.*|Product|Process number|Session slots in use|Cursors in use) => .*$/m',
               ob_get_clean(), $m);
echo implode("\n", $m[0]), "\n";
daxdb_end($s);
// Before start-up the product shown is the one start-up will take: entorno.ini's line
// over the environment, as start-up copies the file into it.
require_once __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$product = function (array $env) use ($root) {
    $p = proc_open([PHP_BINARY, '-n', '-d', 'extension=' . ketu_so(), '--ri', 'ketu'],
                   [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, null,
                   ketu_env($root, $env));
    $out = stream_get_contents($pipes[1]);
    proc_close($p);
    return preg_match('/^Product => .*$/m', $out, $m) ? $m[0] : "(no product line: $out)";
};
echo "unset: ", $product(['WWW_TIPOBD' => '']), "\n";
echo "environment: ", $product(['WWW_TIPOBD' => 'ODBC']), "\n";
file_put_contents("$root/config/entorno.ini", sprintf("%-18s%s\n%-18s%s\n", 'WWW_TEST', '0', 'WWW_TIPOBD', 'ODBC'));
echo "entorno.ini over the environment: ", $product(['WWW_TIPOBD' => 'MYSQL']), "\n";
echo "tmp/ untouched: ", json_encode(array_values(array_diff(scandir("$root/tmp"), ['.', '..']))), "\n";
ketu_rm($root);
?>
--EXPECTF--
string(5) "1.0.0"
bool(true)
ketu.link_shift="0x2B" access=4
ketu.link_timeout="0" access=4
ketu.loader_mask="0xA5" access=4
ketu.odbc_serialize="" access=4
ketu.password_mask="0x2B" access=4
ketu.root="/var/www/html" access=4
ketu.scramble_coded="" access=4
ketu.scramble_plain="" access=4
ketu.session_binding="1" access=4
ketu.slot_idle_seconds="0" access=4
ketu.statement_cache="32" access=4
ketu.tds_timeout="120" access=4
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

ketu support => enabled
Version => 1.0.0
FreeTDS DB-Library => freetds v%s
unixODBC (built with) => %s
Start-up => at the first call of a ketu function (command line)
Root => %s (from the settings; start-up has not run)
Product => MYSQL (environment)

Directive => Local Value => Master Value
ketu.link_shift => 0x2B => 0x2B
ketu.link_timeout => 0 => 0
ketu.loader_mask => built-in value => built-in value
ketu.odbc_serialize => no value => no value
ketu.password_mask => built-in value => built-in value
ketu.root => /var/www/html => /var/www/html
ketu.scramble_coded => built-in value => built-in value
ketu.scramble_plain => built-in value => built-in value
ketu.session_binding => 1 => 1
ketu.slot_idle_seconds => 0 => 0
ketu.statement_cache => 32 => 32
ketu.tds_timeout => 120 => 120
KETU_INFO. Hola mundo entero %d ***TEST***<br>
KETU_INFO. Hola mundo entero %d ***TEST***<br>
Root => %s
Trace level (WWW_TEST) => %s
Product => MYSQL
Process number => %d of 1-99 (pid %d)
Session slots in use => 1 of 400
Cursors in use => 0 of 399
unset: Product => SQLSERVER (WWW_TIPOBD unset)
environment: Product => ODBC (environment)
entorno.ini over the environment: Product => ODBC (entorno.ini)
tmp/ untouched: []
