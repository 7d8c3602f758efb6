--TEST--
Sessions: numbering and wrap-around, the page messages of a wrong session, long strings, process 2 numbering
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$r = ketu_php($root, <<<'PHP'
echo daxdb_sesion(), daxdb_sesion(), daxdb_sesion(), "\n";
var_dump(daxdb_end("2"));
echo daxdb_sesion(), " ", daxdb_sesion(), "\n";
var_dump(daxdb_revisa("0"));
echo "\n";
var_dump(daxdb_revisa("3"));
var_dump(daxdb_usuario("12345678901"));
var_dump(daxdb_end("12345678901"));
var_dump(daxdb_valor("99", "X"));
echo "\n";
var_dump(daxdb_idioma("-1"));
PHP, ['WWW_GLOBAL' => '3']);
echo $r['out'], $r['err'];
echo "--- all busy\n", preg_replace('/.*(Error . Todas[^\n]*).*/s', '$1', ketu_tmp($root, 'asigna.txt')), "\n";

echo "--- a second process while the first holds number 1\n";
$first = ketu_start($root, 'echo daxdb_sesion(), "\n"; fgets(fopen("php://stdin", "r")); sleep(2);', ['WWW_GLOBAL' => '400']);
usleep(300000);
$r = ketu_php($root, 'echo daxdb_sesion(), "\n"; var_dump(daxdb_end("401"));', ['WWW_GLOBAL' => '400']);
echo $r['out'];
ketu_finish($first);
ketu_rm($root);
?>
--EXPECTF--
123
bool(true)
2 -1
daxdb_revisa - Numero de conexion igual a cero.<br>daxdb_revisa - conexion (0) no esta usada.<br>NULL

NULL

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
daxdb_valor - conexion (99) no esta usada.<br>bool(false)

daxdb_idioma - conexion (-1) no esta usada.<br>bool(false)
ketu: session 99 belongs to process 33, this is process 1
--- all busy
Error . Todas ocupadas 2 veces  .......................
--- a second process while the first holds number 1
401
bool(true)
