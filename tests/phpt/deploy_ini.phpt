--TEST--
deploy/ketu.ini loads the module the Debian way and names every directive with its default, commented out; ketu-doctor reads the directives as PHP does
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
$ini = file_get_contents(__DIR__ . '/../../deploy/ketu.ini');
preg_match_all('/^;(ketu\.[a-z_]+) =[ ]?(.*)$/m', $ini, $m, PREG_SET_ORDER);
$listed = [];
foreach ($m as [, $name, $value]) $listed[$name] = $value;
foreach (ini_get_all('ketu') as $name => $v) {
    if (!array_key_exists($name, $listed)) echo "$name: missing\n";
    elseif ($listed[$name] !== $v['global_value']) echo "$name: listed as '$listed[$name]', default '$v[global_value]'\n";
    unset($listed[$name]);
}
foreach ($listed as $name => $value) echo "$name: no such directive\n";
echo preg_match('/^; priority=20$/m', $ini), preg_match('/^extension=ketu\.so$/m', $ini), "\n";
// Nothing is set by the file itself: every directive line is a comment.
echo preg_match('/^ketu\./m', $ini), "\n";

require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$doctor = function (string $ini) use ($root) {
    $env = ketu_env($root);
    unset($env['WWW_ROOT']);  // the directive gives the root
    $p = proc_open([ketu_tool('ketu-doctor'), '--no-connect', '--php-ini', $ini],
                   [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['redirect', 1]], $pipes, null, $env);
    $out = stream_get_contents($pipes[1]);
    $rc = proc_close($p);
    preg_match('/^ketu-doctor: the site at (\S+),/m', $out, $site);
    preg_match_all('/^  (ok|warning|error) +(.*(ketu\.|directive).*)$/m', $out, $m, PREG_SET_ORDER);
    echo "site ", str_replace($root, 'ROOT', $site[1] ?? '?'), "\n";
    foreach ($m as $line) echo "$line[1]: ", str_replace([$root, dirname($ini)], ['ROOT', 'DIR'], $line[2]), "\n";
};
$doctor(__DIR__ . '/../../deploy/ketu.ini');
file_put_contents("$root/site.ini", "extension=ketu.so\nketu.root = $root ; the site\nketu.link_timeout = \"soon\"\nketu.loader_mask=7\nketu.roots = x\n");
$doctor("$root/site.ini");
ketu_rm($root);
?>
--EXPECT--
11
0
site /var/www/html
ok: no ketu.* directive set: the settings' defaults stand
site ROOT
ok: ROOT/site.ini: ketu.root = "ROOT"
ok: ROOT/site.ini: ketu.link_timeout = "soon"
ok: ROOT/site.ini: ketu.loader_mask = "xxxxx"
warning: ROOT/site.ini: ketu.roots is no directive of the module (PHP ignores it)
error: php.ini: ketu.link_timeout = "soon" refused: not a whole number of seconds from 0 to 86400 (KETU_LINK_TIMEOUT): start-up would stop at once
