--TEST--
Page and entorno variables: case, first match wins, 0x1F, the 8000 limit, the slot INI file and DAXINI
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root([
    'entorno.ini' => "WWW_TEST          1\n",
    'daxbase.ini' => "WWW_NOMBREBD      empresa\nCOLOR             azul\nSOLONOMBRE\n",
    'otro.ini' => "COLOR             verde\n",
]);
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
var_dump(daxdb_informa($s, "request_uri", "/a\x1fb\x1f", "unused"));
var_dump(daxdb_informa($s, "REQUEST_URI", "/second", ""));
var_dump(daxdb_informa($s, "BIG", str_repeat("x", 8000), ""));
var_dump(daxdb_informa($s, "BIGGER", str_repeat("x", 8001), ""));
var_dump(daxdb_valor($s, "COLOR"));            // slot INI not loaded before the first cursor
var_dump(daxdb_putenv("DAXINI", "otro"), getenv("DAXINI"));
var_dump(daxdb_usuario($s), daxdb_idioma($s));
daxdb_entorno($s);
var_dump(daxdb_end($s));
PHP);
echo $r['out'], $r['err'];
$log = ketu_tmp($root, 'f1.log');
echo preg_replace('/^.*?(\nVariables programa)/s', '$1', $log);
ketu_rm($root);
?>
--EXPECTF--
NULL
NULL
NULL

Warning: daxdb_informa. Longitud de valor supera 8000 in %s on line %d
bool(false)
string(0) ""
NULL
string(4) "otro"
string(0) ""
string(0) ""
bool(true)

Variables programa -------------------------
vari post [REQUEST_URI=/a"b"] 
vari post [REQUEST_URI=/second] 
vari post [BIG=%s] 

Variables locales - entorno --------------------
----------------------------------------------
daxdb_end. va a liberar (1)
Libera 1. ientomalloc=1 (159012) ipostmalloc=1 (159012)
%A
