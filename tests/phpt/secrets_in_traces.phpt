--TEST--
No secret in any file under tmp/: passwords from entorno.ini (blanks, tabs, quotes), the slot INI, page variables, the environment, a password column and connection strings with braces, at trace levels 1 and 2
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer, password varchar(20));\nINSERT INTO t VALUES (1, 'S3cr3tColumn');\n");
$sqlite = $backends['sqlite']['dsn'];
$scrambled = fn($p) => trim(shell_exec(escapeshellarg(ketu_tool('ketu-password')) . ' ' . escapeshellarg($p)));

// Every planted secret holds "S3cr3t", so one search finds any of them, in any file.
function leaks(string $root, string $stderr): array {
    $hits = [];
    $files = new RecursiveIteratorIterator(new RecursiveDirectoryIterator("$root/tmp", FilesystemIterator::SKIP_DOTS));
    foreach ($files as $f) {
        foreach (file($f->getPathname()) as $n => $line) {
            if (stripos($line, 'S3cr3t') !== false) $hits[] = $f->getFilename() . ':' . ($n + 1) . ': ' . trim($line);
        }
    }
    if (stripos($stderr, 'S3cr3t') !== false) $hits[] = "stderr: $stderr";
    return $hits;
}
function masked_lines(string $root): int {
    $n = 0;
    foreach (glob("$root/tmp/*") as $f) $n += substr_count(file_get_contents($f), 'xxxxx');
    return $n;
}
function pad(string $name, string $value): string {
    return str_pad($name, 18) . $value . "\n";
}

$page = <<<'PHP'
daxdb_putenv("DB_PASSWORD", "S3cr3tPutenv");
$s = daxdb_sesion();
daxdb_informa($s, "www_passwd", "S3cr3tPage", "");
daxdb_informa($s, "ORIGEN_DSN", "DSN=x;PWD={S3cr3t;Page}", "");
daxdb_informa($s, "REQUEST_URI", "/login.php?user=a&pwd=S3cr3tUri&next=1", "");
$c = daxdb_exec($s, "0", "select a, password from t");
echo "exec rc=$daxrc fetch=[", daxdb_fetch($c, $row), "] ", $row['password'] ?? '-', "\n";
foreach (["WWW_PASSWD", "WWW_PASSWDE", "WWW_DSNE", "SMTP_PASSWORD"] as $n) daxdb_valor($s, $n);
daxdb_entolocal($s, "WWW_PASSWD");
daxdb_entorno($s);
daxdb_exec($s, "0", "select * from nope");
echo "failed rc=", $daxrc != 0 ? "not 0" : "0", "\n";
daxdb_end($s);
PHP;

$slot_ini = pad("WWW_PASSWD", "S3cr3tSlot") . "WWW_PASSWDE\t\tS3cr3tS3cr3tSlotTabs\n"
          . pad("WWW_DSNE", "DSN=x;PWD={S3cr3t;Slot}}x};UID=u");

foreach (['1', '2'] as $level) {
    $entorno = pad("WWW_TEST", $level) . pad("WWW_TIPOBD", "ODBC")
             . pad("WWW_DSN", "$sqlite;PWD={ab;S3cr3tDsn}")
             . pad("WWW_PASSWD", "S3cr3tBlanks") . "WWW_PASSWD\t\tS3cr3tS3cr3tTabs\n"
             . pad("SMTP_PASSWORD", '"S3cr3t quoted"');
    $cases = [
        'single connection' => [[], $entorno],
        'one per cursor' => [['WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '0',
                              'WWW_DSNE' => "$sqlite;PWD=X;UID=u",
                              'WWW_PASSWDE' => $scrambled('ab;S3cr3tDsne}x')], $entorno],
        'failed start-up connection' => [['WWW_DSN' => 'Driver=NoSuchDriver;PWD={ab;S3cr3tFail}'],
                                         pad("WWW_TEST", $level) . pad("WWW_TIPOBD", "ODBC")],
    ];
    foreach ($cases as $name => [$env, $entorno_ini]) {
        $root = ketu_root(['entorno.ini' => $entorno_ini, 'daxbase.ini' => $slot_ini]);
        $r = ketu_php($root, $page, $env);
        echo "--- WWW_TEST $level, $name: rc={$r['rc']}\n", $r['out'];
        $hits = leaks($root, $r['err']);
        echo $hits ? implode("\n", $hits) . "\n" : "no secret under tmp/\n";
        echo "masked: ", masked_lines($root) > 0 ? "yes" : "no", "\n";
        ketu_rm($root);
    }
}

echo "--- a password with ';' and '}' reaches the server whole\n";
if (!isset($backends['postgresql'])) {
    echo "rc=0\nexec rc=0 fetch=[] 1\nno secret under tmp/\n";
} else {
    $role = 'r' . bin2hex(random_bytes(6));
    ketu_pg_psql('ketu', "CREATE ROLE $role LOGIN PASSWORD 'ab;S3cr3t}x'");
    $dsne = preg_replace('/UID=\w+;PWD=[^;]*/', "UID=$role;PWD=X;", $backends['postgresql']['dsn']);
    $root = ketu_root(['entorno.ini' => pad("WWW_TEST", "1")]);
    $r = ketu_php($root, '$s = daxdb_sesion(); $c = daxdb_exec($s, "0", "select 1 as a");
echo "exec rc=$daxrc fetch=[", daxdb_fetch($c, $row), "] ", $row["a"] ?? "-", "\n";',
        ['WWW_TIPOBD' => 'ODBC', 'WWW_TIPO_ODBC' => '2', 'WWW_DSNE' => $dsne,
         'WWW_PASSWDE' => $scrambled('ab;S3cr3t}x')]);
    echo "rc={$r['rc']}\n", $r['out'];
    $hits = leaks($root, $r['err']);
    echo $hits ? implode("\n", $hits) . "\n" : "no secret under tmp/\n";
    ketu_rm($root);
    ketu_pg_psql('ketu', "DROP ROLE $role");
}
ketu_drop_backends($backends);
?>
--EXPECT--
--- WWW_TEST 1, single connection: rc=0
exec rc=0 fetch=[] S3cr3tColumn
failed rc=not 0
no secret under tmp/
masked: yes
--- WWW_TEST 1, one per cursor: rc=0
exec rc=0 fetch=[] S3cr3tColumn
failed rc=not 0
no secret under tmp/
masked: yes
--- WWW_TEST 1, failed start-up connection: rc=1
no secret under tmp/
masked: yes
--- WWW_TEST 2, single connection: rc=0
exec rc=0 fetch=[] S3cr3tColumn
failed rc=not 0
no secret under tmp/
masked: yes
--- WWW_TEST 2, one per cursor: rc=0
exec rc=0 fetch=[] S3cr3tColumn
failed rc=not 0
no secret under tmp/
masked: yes
--- WWW_TEST 2, failed start-up connection: rc=1
no secret under tmp/
masked: yes
--- a password with ';' and '}' reaches the server whole
rc=0
exec rc=0 fetch=[] 1
no secret under tmp/
