--TEST--
ketu-agent: a batch waits for its marker, one at a time per slot; failed batches are not run again; foreign, linked or world-writable batch files are refused
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$dir = "$root/tmp/pdftk";   // the agent makes it
$log = "$root/agent.log";
$agent = ketu_start_agent($root, $log);
$wait = function (callable $done, float $seconds = 5.0) {
    for ($t = microtime(true); !$done() && microtime(true) - $t < $seconds;) usleep(20000);
    return $done();
};
echo is_dir($dir) ? "folder made\n" : "no folder\n";
$batch = fn(int $n, string $body) => file_put_contents("$dir/pdftk_$n.bat", $body);

// No marker, no run.
$batch(1, "echo ran > '$root/one.txt'\nrm -f '$dir/pdftk_1.bat'*");
usleep(400000);
echo file_exists("$root/one.txt") ? "ran without its marker\n" : "waits for its marker\n";
file_put_contents("$dir/pdftk_1.bat.ya", "h\n");
echo $wait(fn() => file_exists("$root/one.txt")) ? "ran once the marker exists\n" : "did not run\n";

// One at a time per slot: while a batch runs, its marker (still there) starts nothing more.
$batch(2, "sleep 1; echo done >> '$root/two.txt'\nrm -f '$dir/pdftk_2.bat'*");
file_put_contents("$dir/pdftk_2.bat.ya", "h\n");
echo $wait(fn() => file_exists("$root/two.txt"), 4) ? "slot 2 ran\n" : "slot 2 did not run\n";

// A batch that ends before its last step: its marker is removed, it does not run again.
$batch(5, "exit 3\n");
file_put_contents("$dir/pdftk_5.bat.ya", "h\n");
echo $wait(fn() => !file_exists("$dir/pdftk_5.bat.ya")) ? "failed batch: marker removed\n" : "failed batch: marker kept\n";
usleep(400000);

// Refused batch files.
file_put_contents("$root/elsewhere.sh", "echo linked > '$root/linked.txt'\n");
symlink("$root/elsewhere.sh", "$dir/pdftk_6.bat");
file_put_contents("$dir/pdftk_6.bat.ya", "h\n");
$batch(8, "echo open > '$root/open.txt'\n");
chmod("$dir/pdftk_8.bat", 0666);
file_put_contents("$dir/pdftk_8.bat.ya", "h\n");
$foreign = function_exists('posix_geteuid') ? posix_geteuid() === 0 : trim(shell_exec('id -u')) === '0';
if ($foreign) {
    $batch(7, "echo foreign > '$root/foreign.txt'\n");
    chown("$dir/pdftk_7.bat", 65534);
    file_put_contents("$dir/pdftk_7.bat.ya", "h\n");
}
usleep(600000);
echo "agent exit: ", ketu_stop_agent($agent), "\n";
$text = file_get_contents($log);
echo preg_match_all('/run .*pdftk_2\.bat/', $text), " run of slot 2, ", file_get_contents("$root/two.txt");
echo preg_match_all('/run .*pdftk_5\.bat/', $text), " run of the failed batch\n";
echo str_contains($text, "pdftk_5.bat ended: exit status 3") ? "its end logged\n" : $text;
echo str_contains($text, "pdftk_5.bat did not remove its marker") ? "its marker logged\n" : $text;
echo str_contains($text, "refused $dir/pdftk_6.bat: not a regular file") && !file_exists("$root/linked.txt") ? "link refused\n" : $text;
echo str_contains($text, "refused $dir/pdftk_8.bat: writable by any user") && !file_exists("$root/open.txt") ? "world-writable refused\n" : $text;
echo !$foreign || (str_contains($text, "refused $dir/pdftk_7.bat: owned by user 65534") && !file_exists("$root/foreign.txt"))
    ? "foreign owner refused\n" : $text;
echo str_contains($text, "ketu-agent: stopped") ? "stopped\n" : $text;
ketu_rm($root);
?>
--EXPECT--
folder made
waits for its marker
ran once the marker exists
slot 2 ran
failed batch: marker removed
agent exit: 0
1 run of slot 2, done
1 run of the failed batch
its end logged
its marker logged
link refused
world-writable refused
foreign owner refused
stopped
