--TEST--
Table-name lists: parsing, daxdb_daxbase lookups, and the process ending at a list's limit
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root([
    'daxbasebd.ini' => "xw_usuarios\n# comment\n\n  Xw_Menus  trailing comment\nTHIS_NAME_IS_LONGER_THAN_TWENTY_NINE\n",
    'db400.ini' => "  clientes   # two blanks first\n",
]);
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
foreach (["XW_USUARIOS", "xw_usuarios", "XW_MENUS", "", "THIS_NAME_IS_LONGER_THAN_TWEN", "NOPE"] as $t)
    echo "[$t] ", daxdb_daxbase($s, $t), "\n";
PHP);
echo $r['out'], $r['err'];
$trace = ketu_trace($root);
preg_match_all('/^(kkqzw|daxbasebd) .*$/m', $trace, $m);
echo implode("\n", $m[0]), "\n";
ketu_rm($root);

echo "--- no daxbasebd.ini\n";
$root = ketu_root();
echo ketu_php($root, 'echo daxdb_daxbase(daxdb_sesion(), "XW_USUARIOS"), "\n";')['out'];
ketu_rm($root);

echo "--- 249 names load, 251 end the process\n";
$names = fn($n) => implode("\n", array_map(fn($i) => "T$i", range(1, $n))) . "\n";
$root = ketu_root(['sqlserver.ini' => $names(249)]);
$r = ketu_php($root, 'echo "loaded\n";');
echo $r['out'], "rc=", $r['rc'], "\n";
ketu_rm($root);
$root = ketu_root(['sqlserver.ini' => $names(251), 'entorno.ini' => "WWW_TEST          0\n"]);
$r = ketu_php($root, 'echo "loaded\n";');
echo $r['out'], "rc=", $r['rc'], "\n";
echo preg_replace('/.*(ERROR[^\n]*).*/s', '$1', ketu_trace($root)), "\n";
ketu_rm($root);
?>
--EXPECT--
[XW_USUARIOS] 1
[xw_usuarios] 0
[XW_MENUS] 1
[] 1
[THIS_NAME_IS_LONGER_THAN_TWEN] 1
[NOPE] 0
kkqzw 0 [CLIENTES] 
daxbasebd 0 [XW_USUARIOS]
daxbasebd 1 []
daxbasebd 2 [XW_MENUS]
daxbasebd 3 [THIS_NAME_IS_LONGER_THAN_TWEN]
--- no daxbasebd.ini
0
--- 249 names load, 251 end the process
loaded
rc=0
rc=1
ERROR. carga_sqlserverini. sqlserver.ini. superado MSQLINI (250)
