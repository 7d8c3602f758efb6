--TEST--
Files under tmp/ made by root go to tmp/'s owner: a process number held once by a root command is claimed later by the server's user, a root-owned file left behind is given back, a foreign one is left alone and named by the doctor; the doctor compares the workers of php-fpm and Apache with the 99 numbers
--SKIPIF--
<?php require __DIR__ . '/skipif.inc';
if (trim(shell_exec('id -u')) !== '0') die('skip needs root'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// The server's user here is nobody (65534); tmp/ is its own, as the checklist says.
$as_server = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'];
$root = ketu_root(['entorno.ini' => sprintf("%-18s%s\n", 'WWW_TEST', '1')]);
chmod($root, 0755);
chown("$root/tmp", 65534);
chgrp("$root/tmp", 65534);
chmod("$root/tmp", 0750);
// Each run holds a session, so that its number shows: 10 slots a process.
$run = function (bool $as_root) use ($root, $as_server) {
    $cmd = array_merge($as_root ? [] : $as_server,
                       [PHP_BINARY, '-n', '-d', 'extension=' . ($as_root ? ketu_so() : ketu_so_for_others()), '-r', 'echo daxdb_sesion();']);
    $env = ketu_env($root, ['WWW_GLOBAL' => '10']);
    $p = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, '/',
                   $as_root ? $env : ketu_env_for_others($env));
    $out = stream_get_contents($pipes[1]);
    $err = stream_get_contents($pipes[2]);
    return (proc_close($p) === 0 ? "session $out" : "failed") . ($err !== '' ? " stderr=" . json_encode($err) : '');
};
$owners = function () use ($root) {
    $seen = [];
    foreach (glob("$root/tmp/*") as $f) {
        $name = preg_replace('/ketu_\d+/', 'ketu_PID', basename($f));
        $seen[$name][] = fileowner($f) . ':' . filegroup($f) . ' ' . decoct(fileperms($f) & 0777);
    }
    ksort($seen);
    foreach ($seen as $name => $list) echo "  $name ", implode(', ', array_unique($list)), "\n";
};
echo "-- a cron script run as root, then one as the server's user: the same number\n";
echo "root: ", $run(true), "\n";
echo "server: ", $run(false), "\n";
$owners();

echo "-- a control file root-owned from before: the server's user skips it, root gives it back\n";
foreach (glob("$root/tmp/*") as $f) unlink($f);
touch("$root/tmp/iis_1.ctl");
chmod("$root/tmp/iis_1.ctl", 0640);
echo "server: ", $run(false), "\n";
echo "root: ", $run(true), "\n";
echo "server: ", $run(false), "\n";
$owners();

echo "-- a foreign file: left alone, and the doctor names it\n";
foreach (glob("$root/tmp/*") as $f) unlink($f);
touch("$root/tmp/iis_1.ctl");
chown("$root/tmp/iis_1.ctl", 12345);
chmod("$root/tmp/iis_1.ctl", 0600);
echo "root: ", $run(true), "\n";
echo "server: ", $run(false), "\n";
$owners();
$doctor = function (array $args) use ($root) {
    $p = proc_open(array_merge([ketu_tool('ketu-doctor'), '--root', $root, '--no-connect'], $args),
                   [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['redirect', 1]], $pipes, null,
                   ketu_env($root));
    $out = stream_get_contents($pipes[1]);
    proc_close($p);
    return $out;
};
$pools = "$root/pools";
mkdir($pools);
file_put_contents("$pools/www.conf", "[www]\nuser = www-data\npm = dynamic\npm.max_children = 120\n");
file_put_contents("$pools/other.conf", "[other]\n;pm.max_children = 500\npm.max_children=5\n");
file_put_contents("$root/prefork.conf", "<IfModule mpm_prefork_module>\n\tMaxRequestWorkers\t  150\n</IfModule>\n");
// Apache's PHP loads the module (Debian's layout: conf.d/20-ketu.ini), then only other
// extensions: the prefork children count in the first case only.
mkdir("$root/apache-php/conf.d", 0755, true);
file_put_contents("$root/apache-php/conf.d/20-ketu.ini", "; priority=20\nextension = \"/usr/lib/php/20220829/ketu.so\"\n");
mkdir("$root/apache-php-without/conf.d", 0755, true);
file_put_contents("$root/apache-php-without/php.ini", ";extension=ketu.so\nextension=ketu.so.old\n");
file_put_contents("$root/apache-php-without/conf.d/20-odbc.ini", "extension=odbc.so\n");
$out = $doctor(['--user', 'nobody', '--fpm-pools', $pools, '--apache-mpm', "$root/prefork.conf", '--apache-php', "$root/apache-php"]);
$out .= $doctor(['--user', 'nobody', '--fpm-pools', "$root/no-pools", '--apache-mpm', "$root/prefork.conf", '--apache-php', "$root/apache-php-without"]);
foreach (explode("\n", $out) as $line) {
    if (preg_match('/cannot write|not writable|pm\.max_children|MaxRequestWorkers|php-fpm:/', $line))
        echo str_replace($root, 'ROOT', trim($line)), "\n";
}
ketu_rm($root);
?>
--EXPECTF--
-- a cron script run as root, then one as the server's user: the same number
root: session 1
server: session 1
  asigna.txt 65534:65534 640
  f1.log 65534:65534 640
  iis_1.ctl 65534:65534 640
  ketu_PID.txt 65534:65534 640
-- a control file root-owned from before: the server's user skips it, root gives it back
server: session 11
root: session 1
server: session 1
  asigna.txt 65534:65534 640
  f1.log 65534:65534 640
  f11.log 65534:65534 640
  iis_1.ctl 65534:65534 640
  iis_2.ctl 65534:65534 640
  ketu_PID.txt 65534:65534 640
-- a foreign file: left alone, and the doctor names it
root: session 1
server: session 11
  asigna.txt 65534:65534 640
  f1.log 65534:65534 640
  f11.log 65534:65534 640
  iis_1.ctl 12345:0 600
  iis_2.ctl 65534:65534 640
  ketu_PID.txt 65534:65534 640
warning  1 file(s) under tmp/ that nobody cannot write: tmp/iis_1.ctl (12345:root 0600). A control file iis_N.ctl among them is a process number its workers can never claim, a log loses their lines: chown nobody: them (files the module creates as root are given tmp/'s owner)
ok       php-fpm pool ROOT/pools/other.conf: pm.max_children = 5 (with the master, within the 99 process numbers)
error    php-fpm pool ROOT/pools/www.conf: pm.max_children = 120
error    php-fpm: 125 workers and the master may hold 126 process numbers, more than the %d a root has: the workers past them answer every page with 503 (and a line in the server's log) until a number is free; set pm.max_children to 98 or less in all, or give each pool a root of its own
error    Apache prefork: MaxRequestWorkers 150 (ROOT/prefork.conf): with the parent, more processes than the 99 process numbers; the children past them answer every page with 503; set it to 98 or less
warning  1 file(s) under tmp/ that nobody cannot write: tmp/iis_1.ctl (12345:root 0600). A control file iis_N.ctl among them is a process number its workers can never claim, a log loses their lines: chown nobody: them (files the module creates as root are given tmp/'s owner)
note     Apache prefork: MaxRequestWorkers 150 (ROOT/prefork.conf), but Apache's PHP (ROOT/apache-php-without) does not load the module: its children take no process number
