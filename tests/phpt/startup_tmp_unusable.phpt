--TEST--
Start-up without a usable tmp directory: exit status 1, the process-number line and why, on the error stream
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// The permission check needs an account that permissions bind: root runs the child as nobody.
$as_user = trim(shell_exec('id -u')) === '0' ? ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] : [];
$cases = [
    'missing'         => fn($root) => rmdir("$root/tmp"),
    'not a directory' => fn($root) => rmdir("$root/tmp") && touch("$root/tmp"),
    'not writable'    => fn($root) => chmod("$root/tmp", 0555),
];
foreach ($cases as $name => $break) {
    $root = ketu_root();
    chmod($root, 0755);
    $break($root);
    $other = $name === 'not writable' && $as_user;
    $so = $other ? ketu_so_for_others() : ketu_so();
    $cmd = array_merge($name === 'not writable' ? $as_user : [], [PHP_BINARY, '-n', '-d', "extension=$so", '-r', 'daxdb_sesion();']);
    $p = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, '/', $other ? ketu_env_for_others(ketu_env($root)) : ketu_env($root));
    $out = stream_get_contents($pipes[1]);
    $err = stream_get_contents($pipes[2]);
    $rc = proc_close($p);
    echo "== $name: rc=$rc stdout=", json_encode($out), "\n", str_replace($root, 'ROOT', $err);
    @chmod("$root/tmp", 0755);
    is_file("$root/tmp") ? unlink("$root/tmp") : null;
    ketu_rm($root);
}
?>
--EXPECT--
== missing: rc=1 stdout=""
ketu: ROOT/tmp: missing (No such file or directory)
ketu: Superado numero MPID, asignacion procesos.
== not a directory: rc=1 stdout=""
ketu: ROOT/tmp: not a directory
ketu: Superado numero MPID, asignacion procesos.
== not writable: rc=1 stdout=""
ketu: ROOT/tmp: not writable (Permission denied)
ketu: Superado numero MPID, asignacion procesos.
