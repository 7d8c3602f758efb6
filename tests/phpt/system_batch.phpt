--TEST--
daxdb_system in batch mode with the shipped agent, under a root with a blank and a quote; a left-over completion file; no batch folder
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$base = ketu_root();
$root = "$base/web root's";
mkdir("$root/tmp/pdftk", 0777, true);
mkdir("$root/config");
file_put_contents("$root/config/entorno.ini", "WWW_TEST          1\n");
// What a root cut at the blank would reach: it must stay as it is.
mkdir("$base/web/tmp/pdftk", 0777, true);
file_put_contents("$base/web/tmp/pdftk/pdftk_1.bat", "keep\n");
file_put_contents("$root/tmp/pdftk/pdftk_11.bat", "keep\n");
$log = "$base/agent.log";
$agent = ketu_start_agent($root, $log);
$r = ketu_php($root, <<<'PHP'
$root = getenv('WWW_ROOT');
$s = daxdb_sesion();
$t = microtime(true);
var_dump(daxdb_system($s, 'echo "uno" > "$PWD/uno.txt"'));
printf("first: %s\n", microtime(true) - $t < 5 ? "quick" : "slow");
echo file_get_contents("$root/uno.txt");
// Completion files of other calls of the slot (an older module's name, another
// worker's call) must not end this call's wait.
file_put_contents("$root/tmp/pdftk/pdftk_1.ok", "h\n");
file_put_contents("$root/tmp/pdftk/pdftk_1_9_1_2.ok", "h\n");
$t = microtime(true);
var_dump(daxdb_system($s, "sleep 1; echo dos > '" . str_replace("'", "'\\''", $root) . "/dos.txt'"));
printf("second: %s\n", microtime(true) - $t >= 1 ? "waited for its batch" : "ended early");
echo file_get_contents("$root/dos.txt");
echo "left in pdftk: ", implode(" ", array_diff(scandir("$root/tmp/pdftk"), ['.', '..'])), "\n";
PHP, ['WWW_ROOT' => $root, 'WWW_EXSYSTEM' => '1']);
echo $r['out'], $r['err'];
echo "agent exit: ", ketu_stop_agent($agent), "\n";
$agent_log = file_get_contents($log);
echo preg_match_all('~run .*/pdftk_1_1_\d+_\d+\.bat \(pid \d+\): /bin/sh -c~', $agent_log), " runs logged\n";
echo preg_match_all('~pdftk_1_1_\d+_\d+\.bat ended: exit status 0 after~', $agent_log), " ends logged\n";
echo file_get_contents("$base/web/tmp/pdftk/pdftk_1.bat");
$trace = file_get_contents("$root/tmp/f1.log");
$q = preg_quote("$root/tmp/pdftk/", '~');
// Each call's files have a name of their own: the slot, the process number, the pid, the call.
preg_match_all("~daxdb_system\. genera=\[{$q}(pdftk_1_1_\d+_\d+)\.bat\]~", $trace, $m);
echo count(array_unique($m[1])) === 2 ? "trace: two batch files\n" : $trace;
echo preg_match_all("~daxdb_system\. Sale existe ok \[{$q}pdftk_1_1_\d+_\d+\.ok\]~", $trace) === 2 ? "trace: completion\n" : $trace;

// Without the batch folder: "1" at once, the message on the server's error stream.
$bare = ketu_root();
$r = ketu_php($bare, 'var_dump(daxdb_system(daxdb_sesion(), "true"));', ['WWW_EXSYSTEM' => '1']);
echo $r['out'];
echo str_replace($bare, 'ROOT', $r['err']);
ketu_rm($bare);
ketu_rm($base);
?>
--EXPECTF--
string(1) "0"
first: quick
uno
string(1) "0"
second: waited for its batch
dos
left in pdftk: pdftk_1.ok pdftk_11.bat pdftk_1_9_1_2.ok
agent exit: 0
2 runs logged
2 ends logged
keep
trace: two batch files
trace: completion
string(1) "1"
ketu: Imposible abrir: ROOT/tmp/pdftk/pdftk_1_1_%d_1.bat
