--TEST--
AS/400 link: start-up loads the site's ebcdic.<WWW_LANG> over the built-in tables, and the link reads and writes through them
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$st = as400_start("CREATE TABLE t (nombre TEXT); INSERT INTO t VALUES ('Ana');\n");
$page = '$s = daxdb_sesion(); daxdb_ping($s); $c = daxdb_exec($s, "0", "SELECT nombre FROM MERKO_T");'
      . ' daxdb_fetch($c, $r); echo $r["NOMBRE"], "\n";';
// EBCDIC C1 (the listener's "A") now reads as "Z", and "Z" is sent as C1.
$file = "# the site's own\nc1 5a\n";
foreach ([['ESP', 'ebcdic.ESP'], ['', 'ebcdic.'], ['ESP', 'ebcdic.FRA']] as [$lang, $name]) {
    $root = ketu_root([$name => $file]);
    $r = ketu_php($root, $page, as400_env($st, ['WWW_EBCDIC' => '1', 'WWW_LANG' => $lang]));
    preg_match('/Intenta cargar \((.*)\)/', ketu_trace($root), $m);
    echo "WWW_LANG=$lang $name: ", trim($r['out']), " ", str_replace($root, 'ROOT', $m[1]), "\n";
    ketu_rm($root);
}
// Without translation the tables are not used.
$r = as400_page($st, $page, ['WWW_EBCDIC' => '0', 'WWW_LANG' => 'ESP'], ['ebcdic.ESP' => $file]);
echo "WWW_EBCDIC=0: ", $r['out'];
as400_stop($st);
?>
--EXPECT--
WWW_LANG=ESP ebcdic.ESP: Zna ROOT/config/ebcdic.ESP
WWW_LANG= ebcdic.: Zna ROOT/config/ebcdic.
WWW_LANG=ESP ebcdic.FRA: Ana ROOT/config/ebcdic.ESP
WWW_EBCDIC=0: Ana
