--TEST--
daxdb_system in batch mode from several worker processes at once (each with its slot 1), and a batch that outlives its wait: no command lost, none reported run before it ran
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
mkdir("$root/tmp/pdftk");
// Completion files from before: one whose call gave up ten minutes ago, one of a moment
// ago, and a file the agent does not name.
foreach (['pdftk_3_1_1_1.ok' => 600, 'pdftk_3_1_1_2.ok' => 5, 'notes.ok' => 600] as $name => $age) {
    file_put_contents("$root/tmp/pdftk/$name", "h\n");
    touch("$root/tmp/pdftk/$name", time() - $age);
}
$log = "$root/agent.log";
$agent = ketu_start_agent($root, $log);
$env = ['WWW_EXSYSTEM' => '1'];
// A worker whose first call outlives the 30-second wait; its next call takes a while
// too, and must end only when its own batch has run.
$late = ketu_start($root, <<<'PHP'
$root = getenv('WWW_ROOT');
$s = daxdb_sesion();
echo "late call: ", daxdb_system($s, "sleep 33; echo late > '$root/late.txt'"), "\n";
$r = daxdb_system($s, "sleep 5; echo second > '$root/second.txt'");
echo "next call: $r, its output ", file_exists("$root/second.txt") ? "there" : "missing", "\n";
PHP, $env);
// Four workers at once, five commands each.
$workers = [];
for ($w = 1; $w <= 4; $w++) {
    $workers[$w] = ketu_start($root, <<<PHP
\$s = daxdb_sesion();
\$results = '';
for (\$i = 1; \$i <= 5; \$i++) \$results .= daxdb_system(\$s, "echo $w-\$i >> '$root/out$w.txt'");
echo "worker $w: \$results\n";
PHP, $env);
}
foreach ($workers as $w => $started) {
    $r = ketu_finish($started);
    echo $r['out'], $r['err'];
    echo "out$w: ", str_replace("\n", " ", file_get_contents("$root/out$w.txt")), "\n";
}
$r = ketu_finish($late);
echo $r['out'], $r['err'];
for ($t = microtime(true); !file_exists("$root/late.txt") && microtime(true) - $t < 10;) usleep(50000);
echo "the late batch ran: ", file_exists("$root/late.txt") ? "yes" : "no", "\n";
usleep(200000);
// What is left: the completion file of the late batch, which no call waits for, and the
// files from before but the stale one.
$left = array_values(array_diff(scandir("$root/tmp/pdftk"), ['.', '..', 'notes.ok', 'pdftk_3_1_1_2.ok']));
echo "left: ", count($left), " ", preg_match('/^pdftk_1_\d+_\d+_\d+\.ok$/', $left[0] ?? '') ? "completion file" : json_encode($left), "\n";
echo "kept: ", file_exists("$root/tmp/pdftk/notes.ok") && file_exists("$root/tmp/pdftk/pdftk_3_1_1_2.ok") ? "yes" : "no", "\n";
echo "stale one removed: ", str_contains(file_get_contents($log), "removed $root/tmp/pdftk/pdftk_3_1_1_1.ok: no page waits for it") ? "yes" : "no", "\n";
echo "agent exit: ", ketu_stop_agent($agent), "\n";
$names = [];
preg_match_all('~ run \S+/(pdftk_\d+_\d+_\d+_\d+)\.bat ~', file_get_contents($log), $m);
echo "agent runs: ", count($m[1]), ", names: ", count(array_unique($m[1])), "\n";
ketu_rm($root);
?>
--EXPECT--
worker 1: 00000
out1: 1-1 1-2 1-3 1-4 1-5 
worker 2: 00000
out2: 2-1 2-2 2-3 2-4 2-5 
worker 3: 00000
out3: 3-1 3-2 3-3 3-4 3-5 
worker 4: 00000
out4: 4-1 4-2 4-3 4-4 4-5 
late call: -1
next call: 0, its output there
the late batch ran: yes
left: 1 completion file
kept: yes
stale one removed: yes
agent exit: 0
agent runs: 22, names: 22
