--TEST--
deploy/ketu.ini loads the module the Debian way and names every directive with its default, commented out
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
?>
--EXPECT--
11
0
