--TEST--
daxdb_load: files written by ketu-scramble come back plain; key cycle, carriage returns, header errors
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$work = "$root/work";
mkdir($work);
$plain = "<?php\r\necho \"uno\\n\";\r\necho \"dos\\n\";\r\n" . str_repeat("\xff\x00z", 10) . "\n";
file_put_contents("$work/plain.php", $plain);
exec(escapeshellarg(ketu_tool('ketu-scramble')) . " $work/plain.php $work/s.dax", $o, $rc);
echo "tool rc=$rc\n";
file_put_contents("$work/only-header.dax", "DAXphx\x01\x02\x03");
file_put_contents("$work/short-key.dax", "DAXphx\x01");
file_put_contents("$work/bad-magic.dax", "DAXPHX\x01\x02\x03abc");
file_put_contents("$work/short-magic.dax", "DAX");
$code = <<<'PHP'
$w = getenv('WORK');
foreach (['s.dax', 'only-header.dax', 'short-key.dax', 'bad-magic.dax', 'short-magic.dax', 'missing.dax'] as $f) {
    $t = daxdb_load("$w/$f");
    printf("%-16s %s\n", $f, $t === '' ? '""' : basename($t) . ' size=' . filesize($t));
    if ($f === 's.dax') echo json_encode(file_get_contents($t) === str_replace("\r", "", file_get_contents("$w/plain.php"))), "\n";
}
PHP;
$r = ketu_php($root, $code, ['WORK' => $work]);
echo preg_replace('/fiche\d{3}\.(\d+)\.tmp/', 'fiche###.$1.tmp', $r['out']), $r['err'];
echo str_replace(["$work/", $root], ["", "ROOT"], preg_replace('/fiche\d{3}\./', 'fiche###.', ketu_tmp($root, 'sql.log')));

echo "--- a site mask: the tool and the module agree, the default no longer reads it\n";
exec("KETU_LOADER_MASK=0x3c " . escapeshellarg(ketu_tool('ketu-scramble')) . " $work/plain.php $work/m.dax");
$code = 'echo json_encode(file_get_contents(daxdb_load(getenv("WORK") . "/m.dax")) === str_replace("\r", "", file_get_contents(getenv("WORK") . "/plain.php"))), "\n";';
echo ketu_php($root, $code, ['WORK' => $work, 'KETU_LOADER_MASK' => '60'])['out'];
echo ketu_php($root, $code, ['WORK' => $work])['out'];
ketu_rm($root);
?>
--EXPECT--
tool rc=0
s.dax            fiche###.1.tmp size=65
true
only-header.dax  fiche###.2.tmp size=0
short-key.dax    fiche###.3.tmp size=0
bad-magic.dax    ""
short-magic.dax  ""
missing.dax      ""
daxdb_load -- Imposible leer cabecera -- (bad-magic.dax) (ROOT/tmp/fiche###.4.tmp)
daxdb_load -- Incorrecto -- (bad-magic.dax) (ROOT/tmp/fiche###.4.tmp)
daxdb_load -- Imposible leer cabecera -- (short-magic.dax) (ROOT/tmp/fiche###.5.tmp)
daxdb_load -- Incorrecto -- (short-magic.dax) (ROOT/tmp/fiche###.5.tmp)
daxdb_load -- Imposible abrir -- (missing.dax) errno=2 (ROOT/tmp/fiche###.6.tmp)
daxdb_load -- Incorrecto -- (missing.dax) (ROOT/tmp/fiche###.6.tmp)
--- a site mask: the tool and the module agree, the default no longer reads it
true
false
