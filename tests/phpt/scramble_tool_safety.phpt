--TEST--
ketu-scramble never destroys its input; OUT is replaced whole through its links, keeping its mode
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root();
$w = "$root/work";
mkdir("$w/dir", 0777, true);
$plain = "<?php return 'plain';\n";
file_put_contents("$w/in.php", $plain);
symlink("$w/in.php", "$w/link.php");
link("$w/in.php", "$w/hard.php");
$tool = escapeshellarg(ketu_tool('ketu-scramble'));
$refused = [
    'the same path'        => "in.php in.php",
    'a symbolic link to it' => "in.php link.php",
    'a hard link to it'    => "in.php hard.php",
    'OUT a directory'      => "in.php dir",
    'IN a directory'       => "dir out.dax",
    'OUT a device'         => "in.php /dev/null",
    'OUT in no directory'  => "in.php nodir/out.dax",
];
foreach ($refused as $case => $args) {
    [$rc, $out] = ketu_sh("cd $w && $tool $args");
    printf("%-22s rc=%d %s", $case, $rc, $out);
}
echo "input intact: ", json_encode(file_get_contents("$w/in.php") === $plain && is_link("$w/link.php")), "\n";
echo "nothing left behind: ", json_encode(array_values(array_diff(scandir($w), ['.', '..']))), "\n";

echo "--- an existing OUT reached through a link\n";
file_put_contents("$w/out.dax", "old");
chmod("$w/out.dax", 0604);
symlink("$w/out.dax", "$w/via.dax");
[$rc, $out] = ketu_sh("cd $w && $tool in.php via.dax");
clearstatcache();
printf("rc=%d%s link kept=%s mode=%o\n", $rc, $out, json_encode(is_link("$w/via.dax")), fileperms("$w/out.dax") & 0777);
echo "leftovers: ", json_encode(glob("$w/.ketu-scramble*")), "\n";
echo ketu_php($root, 'echo include daxdb_load(getenv("W") . "/out.dax"), "\n";', ['W' => $w])['out'];
ketu_rm($root);
?>
--EXPECT--
the same path          rc=1 ketu-scramble: in.php: is the input in.php (the same file or a link to it); it would be destroyed
a symbolic link to it  rc=1 ketu-scramble: link.php: is the input in.php (the same file or a link to it); it would be destroyed
a hard link to it      rc=1 ketu-scramble: hard.php: is the input in.php (the same file or a link to it); it would be destroyed
OUT a directory        rc=1 ketu-scramble: dir: is a directory
IN a directory         rc=1 ketu-scramble: dir: is a directory, not a script
OUT a device           rc=1 ketu-scramble: /dev/null: is not a regular file
OUT in no directory    rc=1 ketu-scramble: nodir/out.dax: No such file or directory
input intact: true
nothing left behind: ["dir","hard.php","in.php","link.php"]
--- an existing OUT reached through a link
rc=0 link kept=true mode=604
leftovers: []
plain
