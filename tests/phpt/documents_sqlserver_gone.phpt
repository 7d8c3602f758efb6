--TEST--
SQL Server documents when the server goes away: in the middle of a text write, and between calls; each call answers "1" with the error, the column keeps its old value whole, and the calls work again once the server is back
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// The stand-in drops any connection whose text-write data passes 1 MB.
$tds = ketu_start_tds("CREATE TABLE docs (IDENTI integer, DOC image); INSERT INTO docs VALUES (5, NULL), (6, NULL), (7, 'abc');", "pw",
                      ['--drop-bulk-after', (string)(1 << 20)]);
$dir = sys_get_temp_dir() . '/ketu-docs-ss-gone-' . bin2hex(random_bytes(4));
mkdir($dir);
$old = random_bytes(16001);
file_put_contents("$dir/old", $old);
file_put_contents("$dir/new", random_bytes(3 << 20));
$root = ketu_root();
$child = ketu_start($root, <<<PHP
\$s = daxdb_sesion();
\$dir = '$dir';
echo "stored: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '5', "\$dir/old", ''), "\\n";
echo "lost mid-transfer: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '5', "\$dir/new", ''), " rc_nonzero=", json_encode(\$daxrc !== 0), " txt_nonempty=", json_encode(trim(\$daxtxt) !== ''), "\\n";
echo "read: ", daxdb_lee_grafico(\$s, 'docs', 'DOC', '5', "\$dir/out", ''), " ",
     file_get_contents("\$dir/out") === file_get_contents("\$dir/old") ? 'the old document whole' : 'CHANGED', "\\n";
// A NULL column gets its placeholder before the write: a lost write leaves it NULL again.
echo "lost mid-transfer into a NULL column: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '6', "\$dir/new", ''), ", read: ",
     daxdb_lee_grafico(\$s, 'docs', 'DOC', '6', "\$dir/out", ''), " ", filesize("\$dir/out"), " B\\n";
// The undo touched that row only: another row of three bytes keeps them.
daxdb_lee_grafico(\$s, 'docs', 'DOC', '7', "\$dir/out", '');
echo "another row: ", var_export(file_get_contents("\$dir/out"), true), "\\n";
echo "ready\\n";
fgets(STDIN);
echo "server stopped, store: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '5', "\$dir/old", ''),
     " rc_nonzero=", json_encode(\$daxrc !== 0), "\\n";
echo "server stopped, read: ", daxdb_lee_grafico(\$s, 'docs', 'DOC', '5', "\$dir/out", ''),
     file_exists("\$dir/out") ? " file left" : " no file", "\\n";
echo "server stopped, image: ", daxdb_grafico(\$s, "\$dir/out", 'LOGO'), file_exists("\$dir/out") ? " file left" : " no file", "\\n";
echo "ready\\n";
fgets(STDIN);
echo "back, read: ", daxdb_lee_grafico(\$s, 'docs', 'DOC', '5', "\$dir/out", ''), " ",
     file_get_contents("\$dir/out") === file_get_contents("\$dir/old") ? 'the old document whole' : 'CHANGED', "\\n";
file_put_contents("\$dir/small", 'small');
echo "back, store: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '5', "\$dir/small", ''), " ";
daxdb_lee_grafico(\$s, 'docs', 'DOC', '5', "\$dir/out", '');
echo file_get_contents("\$dir/out"), "\\n";
PHP, $tds['env'], true);
[$proc, $pipes] = $child;
while (($line = fgets($pipes[1])) !== false && $line !== "ready\n") echo $line;
ketu_stop_tds($tds, true);
fwrite($pipes[0], "\n");
while (($line = fgets($pipes[1])) !== false && $line !== "ready\n") echo $line;
ketu_restart_tds($tds);
fwrite($pipes[0], "\n");
$r = ketu_finish($child);
echo $r['out'], "rc=", $r['rc'], "\n";
echo "sql.log names the lost connection: ", json_encode(str_contains(ketu_tmp($root, 'sql.log'),
     "]\nsql: [dbwritetext]\n")), "\n";
ketu_rm($root);
array_map('unlink', glob("$dir/*"));
rmdir($dir);
ketu_stop_tds($tds);
?>
--EXPECTF--
stored: 0
lost mid-transfer: 1 rc_nonzero=true txt_nonempty=true
read: 0 the old document whole
lost mid-transfer into a NULL column: 1, read: 0 0 B
another row: 'abc'
server stopped, store: 1 rc_nonzero=true
server stopped, read: 1 file left
server stopped, image: 1 file left
back, read: 0 the old document whole
back, store: 0 small
rc=0
sql.log names the lost connection: true
