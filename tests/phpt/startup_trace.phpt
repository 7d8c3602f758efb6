--TEST--
Start-up without entorno.ini traces its steps in order at level 1; with it, WWW_TEST sets the level
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
// A name that matches no product counts as SQL Server, whose start-up needs a database name.
$r = ketu_php($root, 'echo "ok\n";', ['WWW_GLOBAL' => '1000', 'WWW_TIPOBD' => 'sqlserver']);
echo $r['out'], "rc={$r['rc']} reboot.txt: ", ketu_tmp($root, 'reboot.txt');
echo str_replace($root, 'ROOT', ketu_trace($root)), "\n";
ketu_rm($root);

echo "--- entorno.ini without WWW_TEST: the trace stops once it is read; pages write nothing\n";
$root = ketu_root(['entorno.ini' => "WWW_GLOBAL        5\n"]);
$r = ketu_php($root, 'echo daxdb_sesion(), "\n"; daxdb_end("1");');
echo $r['out'];
echo ketu_trace($root);
var_dump(is_file("$root/tmp/asigna.txt"), is_file("$root/tmp/f1.log"));
ketu_rm($root);

echo "--- WWW_TEST=2: session logs only\n";
$root = ketu_root(['entorno.ini' => "WWW_TEST          2\n"]);
$r = ketu_php($root, 'echo daxdb_sesion(), "\n";');
echo $r['out'];
var_dump(is_file("$root/tmp/asigna.txt"), strlen(ketu_tmp($root, 'f1.log')) > 72);
ketu_rm($root);
?>
--EXPECTF--
rc=1 reboot.txt: abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.
minit_ketu. inicio ejecuci%cn asistida
Cargar_entorno ------------------------------------------------
Imposible abrir: (ROOT/config/entorno.ini)
cargar_sqlini. (ROOT/config/sqlserver.ini) isqlini=(-1)
cargar_sqlini. (ROOT/config/db400.ini) idb400ini=(-1)
cargar_sqlini. (ROOT/config/daxbasebd.ini) isqlini=(-1)
cargar_sqlini. finaliza isqlini (-1) idaxbase (-1)
nglobal=400   www_global=(1000) tipobd=(1) [sqlserver]  tipodbc=[1] irene=(0)
minit_ketu ---- [ROOT] --- pid[%d] --- iproces[1] --- nglobal[400]-------------
Va a abrir sqlserver
Conexion DBLIB a SQL-SERVER.
Informar correctamente SERVIDOR, NOMBREBD.

--- entorno.ini without WWW_TEST: the trace stops once it is read; pages write nothing
1
minit_ketu. inicio ejecuci%cn asistida
Cargar_entorno ------------------------------------------------
WWW_GLOBAL	5
bool(false)
bool(false)
--- WWW_TEST=2: session logs only
1
bool(false)
bool(true)
