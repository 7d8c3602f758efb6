--TEST--
daxdb_system in batch mode: a command that never ends gives "-1" after the 30-second wait; the agent stops it on its way out
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
mkdir("$root/tmp/pdftk");
$log = "$root/agent.log";
$agent = ketu_start_agent($root, $log);
// A command line of this run's own, so that other runs on the machine are not counted.
$sleep = sprintf("sleep 297.%06d", random_int(0, 999999));
$r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$t = microtime(true);
var_dump(daxdb_system($s, getenv('SLEEP_COMMAND')));
$waited = microtime(true) - $t;
echo $waited > 30 && $waited < 32.5 ? "waited a little over 30 s\n" : "waited $waited s\n";
// Withdrawn: nothing of the call is left for an agent to run later.
echo "left in pdftk: [", implode(" ", array_diff(scandir(getenv('WWW_ROOT') . "/tmp/pdftk"), ['.', '..'])), "]\n";
PHP, ['WWW_EXSYSTEM' => '1', 'SLEEP_COMMAND' => $sleep]);
echo $r['out'], $r['err'];
$t = microtime(true);
echo "agent exit: ", ketu_stop_agent($agent), "\n";
echo microtime(true) - $t < 10 ? "agent stopped\n" : "agent slow to stop\n";
$agent_log = file_get_contents($log);
echo preg_match('~pdftk_1_1_\d+_\d+\.bat ended: killed by signal 15~', $agent_log) ? "batch killed\n" : $agent_log;
[$rc, $ps] = ketu_sh("ps -eo args | grep -c -x -F " . escapeshellarg($sleep));
echo "sleeps left: ", trim($ps), "\n";
$trace = ketu_tmp($root, 'f1.log');
$polls = preg_match_all('/^Espera \(\d+\) \d+ - \d+ $/m', $trace);
echo $polls >= 250 && $polls <= 320 ? "one Espera line per poll\n" : "$polls Espera lines\n";
echo str_contains($trace, "daxdb_system. Sale por time-out\n") ? "trace: time-out\n" : $trace;
ketu_rm($root);
?>
--EXPECT--
string(2) "-1"
waited a little over 30 s
left in pdftk: []
agent exit: 0
agent stopped
batch killed
sleeps left: 0
one Espera line per poll
trace: time-out
