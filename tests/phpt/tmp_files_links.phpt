--TEST--
Files under tmp: planted links and non-regular files are never written through; new files are created 0640 (loader output 0600)
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// Every file a page can make the module write: the process trace and the control file
// at start-up, asigna.txt and the session log at daxdb_sesion, sql.log and a loader
// file at daxdb_load, reboot.txt at daxdb_killdll.
$page = '$s = daxdb_sesion(); echo "session=$s\n"; daxdb_load("/nonexistent/s.dax"); daxdb_killdll();';

// Starts PHP through a shell so that the process trace's name (the pid) can be planted
// first: exec keeps the shell's pid.
function run_planted(string $root, string $page, string $plant_trace): array {
    $script = "$root/page.php";
    file_put_contents($script, "<?php\n$page");
    $cmd = ['sh', '-c', "$plant_trace; exec \"\$0\" \"\$@\"", PHP_BINARY, '-n', '-d', 'extension=' . ketu_so(), $script];
    $proc = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, null,
                      ketu_env($root, ['WWW_GLOBAL' => '10']));
    $out = stream_get_contents($pipes[1]);
    $err = stream_get_contents($pipes[2]);
    return ['out' => $out, 'err' => $err, 'rc' => proc_close($proc)];
}

echo "--- planted: symbolic links, hard links and a FIFO\n";
$root = ketu_root();
$tmp = "$root/tmp";
file_put_contents("$root/victim", "keep\n");
file_put_contents("$root/victim2", "keep too\n");
symlink("$root/victim", "$tmp/iis_1.ctl");     // would be truncated
link("$root/victim2", "$tmp/iis_2.ctl");        // would be truncated through the other name
symlink("$root/victim", "$tmp/sql.log");
symlink("$root/victim", "$tmp/f21.log");        // process 3, first slot
link("$root/victim2", "$tmp/reboot.txt");
ketu_sh("mkfifo " . escapeshellarg("$tmp/asigna.txt"));   // an open for writing would hang
$r = run_planted($root, $page, 'ln -s ' . escapeshellarg("$root/victim") . " $tmp/ketu_\$\$.txt");
echo str_replace($root, 'ROOT', $r['out']), "rc=", $r['rc'], "\n";
$err = preg_grep('/nothing is written/', explode("\n", str_replace($root, 'ROOT', $r['err'])));
sort($err);
echo preg_replace('/ketu_\d+\.txt/', 'ketu_PID.txt', implode("\n", $err)), "\n";
var_dump(file_get_contents("$root/victim"), file_get_contents("$root/victim2"));
echo "claimed: ", preg_replace('/\d+/', 'N', file_get_contents("$tmp/iis_3.ctl"));
echo "the FIFO is still one: ", json_encode(filetype("$tmp/asigna.txt")), "\n";
ketu_rm($root);

echo "--- created afresh: the modes of what the module made (no umask)\n";
$root = ketu_root();
umask(0);
$r = run_planted($root, $page, 'true');
echo $r['out'], "rc=", $r['rc'], "\n";
$modes = [];
foreach (glob("$root/tmp/*") as $f) {
    $modes[] = sprintf("%-14s %o", preg_replace(['/ketu_\d+/', '/fiche\d{3}/'], ['ketu_PID', 'ficheMMM'], basename($f)),
                       fileperms($f) & 0777);
}
sort($modes);
echo implode("\n", $modes), "\n";
ketu_rm($root);
?>
--EXPECT--
--- planted: symbolic links, hard links and a FIFO
Error apertura: ROOT/tmp/f21.log errno=40
session=21
rc=1
ketu: ROOT/tmp/asigna.txt is not a regular file; nothing is written to it
ketu: ROOT/tmp/f21.log is a symbolic link; nothing is written to it
ketu: ROOT/tmp/iis_1.ctl is a symbolic link; nothing is written to it
ketu: ROOT/tmp/iis_2.ctl is a hard link; nothing is written to it
ketu: ROOT/tmp/ketu_PID.txt is a symbolic link; nothing is written to it
ketu: ROOT/tmp/reboot.txt is a hard link; nothing is written to it
ketu: ROOT/tmp/sql.log is a symbolic link; nothing is written to it
string(5) "keep
"
string(9) "keep too
"
claimed: pid: N
the FIFO is still one: "fifo"
--- created afresh: the modes of what the module made (no umask)
session=1
rc=1
asigna.txt     640
f1.log         640
ficheMMM.1.tmp 600
iis_1.ctl      640
ketu_PID.txt   640
reboot.txt     640
sql.log        640
