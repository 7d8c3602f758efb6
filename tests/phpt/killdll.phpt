--TEST--
daxdb_killdll ends the process with status 1 after its reboot.txt event
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$r = ketu_php($root, 'echo "before\n"; daxdb_killdll(); echo "after\n";');
echo $r['out'], "rc=", $r['rc'], "\n";
echo ketu_tmp($root, 'reboot.txt');
ketu_rm($root);
?>
--EXPECTF--
before
rc=1


%d/%d/%d %d:%d:%d ------------------------------------------------------------------------
daxdb_killdll. Alguien llama daxdb_killdll. Reboot iis.
