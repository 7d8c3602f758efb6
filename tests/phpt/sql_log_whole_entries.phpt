--TEST--
sql.log: four processes logging 20,000-character statements at once; every entry arrives whole
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$db = "$root/empty.db";
// Each process fails the same statement shape with its own letter, starting together.
$page = <<<'PHP'
$me = getenv('MARK');
while (microtime(true) < (float)getenv('START')) usleep(100);
$s = daxdb_sesion();
$c = "0";
for ($i = 0; $i < 40; $i++) $c = daxdb_exec($s, $c, "select * from nosuch_$me where a = '" . str_repeat($me, 20000) . "'");
echo "$me rc=", json_encode($daxrc !== 0), "\n";
PHP;
$env = ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => "Driver=SQLite3;Database=$db", 'START' => sprintf('%.3f', microtime(true) + 0.5)];
$children = [];
foreach (['a', 'b', 'c', 'd'] as $mark) $children[] = ketu_start($root, $page, $env + ['MARK' => $mark]);
foreach ($children as $child) {
    $r = ketu_finish($child);
    echo $r['out'], $r['err'];
}
$log = ketu_tmp($root, 'sql.log');
$entries = preg_split('/^\d\d\/\d\d\/\d\d \d\d:\d\d:\d\d -{52}\n/m', $log, -1, PREG_SPLIT_NO_EMPTY);
$whole = [];
$damaged = 0;
foreach ($entries as $entry) {
    if (strpos($entry, 'nosuch_') === false) continue;
    // One statement of one process, then its diagnostics, and nothing of another's.
    if (preg_match('/\Asql: select \* from nosuch_([a-d]) where a = \'(\1{20000})\'\n[^\n]*nosuch_\1[^\n]*\n\z/', $entry, $m)) {
        $whole[$m[1]] = ($whole[$m[1]] ?? 0) + 1;
    } else {
        $damaged++;
    }
}
ksort($whole);
echo "whole: ", json_encode($whole), " damaged: $damaged\n";
echo "statements in the log: ", substr_count($log, 'sql: select * from nosuch_'), "\n";
ketu_rm($root);
?>
--EXPECT--
a rc=true
b rc=true
c rc=true
d rc=true
whole: {"a":40,"b":40,"c":40,"d":40} damaged: 0
statements in the log: 160
