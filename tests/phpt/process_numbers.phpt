--TEST--
Process numbers: live processes hold distinct numbers; an ended process's number is claimed again
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
// Each child answers its first session number, then waits for a line on stdin.
$hold = 'echo daxdb_sesion(), "\n"; fgets(STDIN);';
$spawn = function () use ($root, $hold) {
    $p = proc_open([PHP_BINARY, '-n', '-d', 'extension=' . ketu_so(), '-r', $hold],
                   [0 => ['pipe', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, null,
                   ketu_env($root, ['WWW_GLOBAL' => '10']));
    return [$p, $pipes, trim(fgets($pipes[1]))];
};
$end = function ($child) {
    fwrite($child[1][0], "\n");
    fclose($child[1][0]);
    return proc_close($child[0]);
};
$a = $spawn();
$b = $spawn();
echo "a=$a[2] b=$b[2]\n";
echo "a ends: ", $end($a), "\n";
$c = $spawn();
echo "c=$c[2]\n";
$end($b);
$end($c);
echo trim(file_get_contents("$root/tmp/iis_2.ctl")) === "" ? "empty" : "pid line", "\n";
ketu_rm($root);
?>
--EXPECT--
a=1 b=11
a ends: 0
c=1
pid line
