--TEST--
daxdb_encrip_on/off: round trip, positions, characters outside the alphabets, site alphabets
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
foreach (["", "hola mundo", "aaa", "Clave-123_x", "ñandú, ¿sí?", str_repeat("abc", 30)] as $t) {
    $s = daxdb_encrip_on($t);
    printf("%-12s len=%d same=%s back=%s\n", substr($t, 0, 12), strlen($s), $s === $t ? "y" : "n",
           daxdb_encrip_off($s) === $t ? "y" : "n");
}
$aaa = daxdb_encrip_on("aaa");
var_dump($aaa[0] !== $aaa[1] && $aaa[1] !== $aaa[2]);
var_dump(substr(daxdb_encrip_on("a b"), 1, 1));
$long = daxdb_encrip_on(str_repeat("z", 65));
var_dump($long[0] === $long[64]);

require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$plain = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_';
$coded = strrev($plain);
$r = ketu_php($root, 'echo daxdb_encrip_on("ab"), " ", daxdb_encrip_off(daxdb_encrip_on("ab")), "\n";',
              ['KETU_SCRAMBLE_PLAIN' => $plain, 'KETU_SCRAMBLE_CODED' => $coded]);
echo $r['out'];
ketu_rm($root);
?>
--EXPECT--
             len=0 same=y back=y
hola mundo   len=10 same=n back=y
aaa          len=3 same=n back=y
Clave-123_x  len=11 same=n back=y
ñandú, ¿s len=15 same=n back=y
abcabcabcabc len=90 same=n back=y
bool(true)
string(1) " "
bool(true)
_9 ab
