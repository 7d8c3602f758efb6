--TEST--
daxdb_load: two processes loading different scripts in the same milliseconds each run their own; a taken name is passed over, never written through
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$work = "$root/work";
mkdir($work);
foreach (['a', 'b'] as $who) {
    file_put_contents("$work/$who.php", "<?php return '$who';\n");
    ketu_sh(escapeshellarg(ketu_tool('ketu-scramble')) . " $work/$who.php $work/$who.dax");
}
// Both start on the same instant and load in lockstep: same milliseconds, same call numbers.
$page = <<<'PHP'
$me = getenv('WHO');
$dax = getenv('WORK') . "/$me.dax";
while (microtime(true) < (float)getenv('START')) {}
$wrong = 0;
$names = [];
for ($i = 0; $i < 200; $i++) {
    $t = daxdb_load($dax);
    if ($t === '' || (include $t) !== $me) $wrong++;
    $names[] = basename($t);
}
echo "$me: wrong=$wrong\n";
file_put_contents(getenv('WORK') . "/$me.names", implode("\n", $names));
PHP;
$env = ['WORK' => $work, 'START' => sprintf('%.3f', microtime(true) + 0.5)];
$a = ketu_start($root, $page, $env + ['WHO' => 'a']);
$b = ketu_start($root, $page, $env + ['WHO' => 'b']);
foreach ([$a, $b] as $child) {
    $r = ketu_finish($child);
    echo $r['out'], $r['err'];
}
$names = array_merge(file("$work/a.names", FILE_IGNORE_NEW_LINES), file("$work/b.names", FILE_IGNORE_NEW_LINES));
echo "names: ", count($names), " distinct: ", count(array_unique($names)), "\n";
echo "sql.log: ", json_encode(ketu_tmp($root, 'sql.log')), "\n";
ketu_rm($root);

echo "--- every name of the first call planted as a link: the load takes the next number\n";
$root = ketu_root();
file_put_contents("$root/victim", "keep\n");
for ($ms = 0; $ms < 1000; $ms++) symlink("$root/victim", sprintf("%s/tmp/fiche%03d.1.tmp", $root, $ms));
file_put_contents("$root/a.php", "<?php return 'a';\n");
ketu_sh(escapeshellarg(ketu_tool('ketu-scramble')) . " $root/a.php $root/a.dax");
$r = ketu_php($root, '$t = daxdb_load(getenv("WWW_ROOT") . "/a.dax"); echo preg_replace("/\d{3}\./", "###.", basename($t)), " ", include $t, "\n";');
echo $r['out'], $r['err'];
var_dump(file_get_contents("$root/victim"));
ketu_rm($root);
?>
--EXPECT--
a: wrong=0
b: wrong=0
names: 400 distinct: 400
sql.log: ""
--- every name of the first call planted as a link: the load takes the next number
fiche###.2.tmp a
string(5) "keep
"
