--TEST--
The shipped logrotate rule (deploy/logrotate/ketu) rotates the module's logs under a live server process without a reload: the entries before the rotation in the renamed files, the later ones in new files, an open session's log going on in its renamed file, nothing lost
--SKIPIF--
<?php
require __DIR__ . '/skipif.inc';
if (!is_executable('/usr/sbin/logrotate')) die('skip logrotate is not installed');
?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\n");
$root = ketu_root(['entorno.ini' => sprintf("%-18s%s\n", 'WWW_TEST', '1')]);
chmod($root, 0755);
chmod("$root/tmp", 0755);

// The rule as shipped, for this root and the user running the test.
$conf = str_replace('/var/www/html/tmp/', "$root/tmp/", file_get_contents(__DIR__ . '/../../deploy/logrotate/ketu'));
$uid = (int)trim(shell_exec('id -u'));
$conf = $uid === 0 ? str_replace('su www-data www-data', 'su root root', $conf) : preg_replace('/^\s*su .*$/m', '', $conf);
file_put_contents("$root/logrotate.conf", $conf);

// One server process: entries, then a pause while the logs are rotated, then more.
$child = ketu_start($root, '
$s = daxdb_sesion();
daxdb_exec($s, "0", "select before_rotation from nowhere");
echo "ready\n";
fgets(STDIN);
daxdb_exec($s, "0", "select after_rotation from nowhere");
daxdb_end($s);
$s = daxdb_sesion();
daxdb_exec($s, "0", "select new_session from nowhere");
daxdb_end($s);
echo "done\n";
', ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $backends['sqlite']['dsn'], 'WWW_GLOBAL' => '2'], true);
echo trim(fgets($child[1][1])), "\n";
[$rc, $out] = ketu_sh('/usr/sbin/logrotate -f -s ' . escapeshellarg("$root/state") . ' ' . escapeshellarg("$root/logrotate.conf"));
echo "logrotate: ", trim("$rc $out"), "\n";
fwrite($child[1][0], "go\n");
$r = ketu_finish($child);
echo trim($r['out']), "\n";

// Each file of tmp/ (numbers as N) and the statements its lines name.
$files = [];
foreach (glob("$root/tmp/*") as $path) {
    $text = str_ends_with($path, '.gz') ? gzdecode(file_get_contents($path)) : file_get_contents($path);
    preg_match_all('/\b(before_rotation|after_rotation|new_session)\b/', $text, $m);
    $name = preg_replace('/\d+/', 'N', basename($path));
    $files[] = rtrim(sprintf("%-16s %s", $name, implode(" ", array_unique($m[1]))));
}
sort($files);
echo implode("\n", $files), "\n";
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECT--
ready
logrotate: 0
done
asigna.txt
asigna.txt.N
fN.log           new_session
fN.log.N         before_rotation after_rotation
iis_N.ctl
ketu_N.txt.N
sql.log          after_rotation new_session
sql.log.N        before_rotation
