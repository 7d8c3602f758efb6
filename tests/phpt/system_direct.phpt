--TEST--
daxdb_system in direct mode: the command runs and is waited for, with the page's environment and nothing of the page's
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
$r = ketu_php($root, <<<PHP
\$s = daxdb_sesion();
daxdb_putenv("KETU_DESTINO", "$root/salida.txt");
\$t = microtime(true);
var_dump(daxdb_system(\$s, 'sleep 0.3; echo "hecho" > "\$KETU_DESTINO"; echo al-stdout; exit 5'));
printf("waited: %s\\n", microtime(true) - \$t >= 0.3 ? "yes" : "no");
echo file_get_contents("$root/salida.txt");
var_dump(daxdb_system(\$s, "programa-que-no-existe --x"));
var_dump(daxdb_system(\$s, "touch $root/no-debe " . str_repeat("x", 7000)));
var_dump(file_exists("$root/no-debe"));
// A child left running keeps nothing of the worker: the next worker can take its number.
var_dump(daxdb_system(\$s, "sleep 5 &"));
PHP, ['WWW_EXSYSTEM' => '0']);
echo $r['out'];
echo str_contains($r['err'], "programa-que-no-existe: not found") ? "stderr: the shell's message\n" : $r['err'];
echo str_contains($r['err'], "ketu: daxdb_system. Orden demasiado larga (7") ? "stderr: refused\n" : $r['err'];
$started = microtime(true);
$next = ketu_php($root, 'echo "worker ", getmypid() > 0 ? "up" : "", "\n";');
echo $next['out'];
$ctl = glob("$root/tmp/iis_*.ctl");
echo "control files: ", count($ctl), "\n";
$log = ketu_tmp($root, 'f1.log');
echo str_contains($log, "hsystem. ejecuta=[/bin/sh -c sleep 0.3;") ? "trace: hsystem\n" : $log;
echo str_contains($log, "daxdb_system ejecutado rc=0 errno=0 _doserrno=0 [sleep 0.3;") ? "trace: ejecutado\n" : $log;
ketu_rm($root);
?>
--EXPECT--
string(1) "0"
waited: yes
hecho
string(1) "0"
string(1) "1"
bool(false)
string(1) "0"
stderr: the shell's message
stderr: refused
worker up
control files: 1
trace: hsystem
trace: ejecutado
