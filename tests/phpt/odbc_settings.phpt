--TEST--
ODBC settings: slot INI variables after the first cursor, DAXINI, level-2 timing lines, masked connection strings
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer, b varchar(5));\nINSERT INTO t VALUES (7, 'siete');\n");
$config = [
    'entorno.ini' => "WWW_TEST          2\n",
    'daxbase.ini' => "COLOR             azul\ncolor             minuscula\n",
    'otro.ini' => "COLOR             verde\n",
];
function after_backend($name, $root) {
    $log = ketu_tmp($root, 'f1.log');
    echo preg_replace(['/\d\d:\d\d:\d\d\. /', '/\d\d\/\d\d\/\d\d \d\d:\d\d:\d\d -+/'], ['HH:MM:SS. ', 'HEADER'], trim($log)), "\n";
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
echo "before=[", daxdb_valor($s, "COLOR"), "] ";
$c = daxdb_exec($s, "0", "select a, b from t");
echo "after=[", daxdb_valor($s, "COLOR"), "] lower=[", daxdb_entolocal($s, "color"), "]\n";
daxdb_fetch($c, $row);
daxdb_fetch($c, $row);
$s2 = daxdb_sesion();
daxdb_informa($s2, "daxini", "otro", "");
daxdb_exec($s2, "0", "select a from t");
echo "DAXINI page variable: [", daxdb_valor($s2, "COLOR"), "]\n";
PHP, $config);

echo "--- the start-up trace shows passwords as xxxxx\n";
$root = ketu_root();
$dsn = $backends['postgresql']['dsn'] ?? 'Driver=SQLite3;Database=/nonexistent/x.db;PWD=ketu-secret';
$r = ketu_php($root, 'echo daxdb_exec(daxdb_sesion(), "0", "select 1"), "\n";', ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $dsn]);
$trace = ketu_trace($root);
preg_match_all('/^abrir_bd_odbc\..*$/m', $trace, $m);
echo preg_replace('/Database=\w+/', 'Database=DB', implode("\n", $m[0])), "\n";
var_dump(strpos($trace, 'ketu-secret'));
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECTF--
== sqlite
before=[] after=[azul] lower=[minuscula]
DAXINI page variable: [verde]
HEADER
Carga entorno: %s/config/daxbase.ini
HH:MM:SS. exec  (01) select a, b from t
HH:MM:SS. fetch (01) 7 | siete |
== postgresql
before=[] after=[azul] lower=[minuscula]
DAXINI page variable: [verde]
HEADER
Carga entorno: %s/config/daxbase.ini
HH:MM:SS. exec  (01) select a, b from t
HH:MM:SS. fetch (01) 7 | siete |
--- the start-up trace shows passwords as xxxxx
abrir_bd_odbc. Inicio conexion...cursores posibles 400 ... abierto_odbc=0 www_tipo_odbc=1
abrir_bd_odbc. SQLDriverConnect ok  dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx] rc=0
bool(false)
