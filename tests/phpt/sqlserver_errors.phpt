--TEST--
SQL Server through DB-Library: messages by severity, informational ones ignored, development mode, start-up logins (password settings, "sa", FREETDSCONF names) and their failures said and masked
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$tds = ketu_start_tds("CREATE TABLE t (a int);\nINSERT INTO t VALUES (1);\n");
if (!$tds) die("the TDS stand-in cannot run here\n");
$show_log = function (string $root): void {
    $log = preg_replace('/^\d\d\/\d\d\/\d\d \d\d:\d\d:\d\d -+$/m', '--- entry', ketu_tmp($root, 'sql.log'));
    echo $log === '' ? "sql.log: empty\n" : "sql.log:\n$log";
};
$page = <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select a from t");
foreach (["print 'informa'", "raiserror('aviso', 10, 1)", "raiserror('grave', 16, 2)", "select * from nada",
          "selec a fro t", "select a from t"] as $sql) {
    daxdb_exec($s, $c, $sql);
    echo str_pad($sql, 28), "rc=$daxrc txt=[", trim($daxtxt), "] fetch=[", daxdb_fetch($c, $row), "]\n";
}
PHP;
foreach (['plain' => [], 'development mode' => ['WWW_DESARROLLO' => '1']] as $name => $env) {
    echo "== $name\n";
    $root = ketu_root();
    $r = ketu_php($root, $page, $tds['env'] + $env + ['REQUEST_URI' => '/pagina.php?x=1']);
    echo $r['out'], $r['err'];
    if ($name === 'plain') $show_log($root);
    ketu_rm($root);
}

echo "== start-up logins\n";
$scrambled = fn($p) => trim(shell_exec(escapeshellarg(ketu_tool('ketu-password')) . ' ' . escapeshellarg($p)));
$conf = sys_get_temp_dir() . '/ketu-freetds-' . bin2hex(random_bytes(4)) . '.conf';
file_put_contents($conf, "[merko]\n\thost = 127.0.0.1\n\tport = {$tds['port']}\n\ttds version = 7.4\n");
$cases = [
    'WWW_PASSWD' => [],
    'WWW_PASSWDE before WWW_PASSWD' => ['WWW_PASSWDE' => $scrambled($tds['password']), 'WWW_PASSWD' => 'wrong'],
    'name from FREETDSCONF' => ['WWW_SERVIDOR' => 'merko', 'FREETDSCONF' => $conf],
    'wrong password' => ['WWW_PASSWD' => 'bad-pass-word'],
    'wrong WWW_PASSWDE' => ['WWW_PASSWDE' => $scrambled('bad-pass-word')],
    'empty user is sa' => ['WWW_USERBD' => ''],
    'server down' => ['WWW_SERVIDOR' => '127.0.0.1:1'],
    'no database name' => ['WWW_NOMBREBD' => ''],
];
foreach ($cases as $name => $env) {
    $root = ketu_root();
    $r = ketu_php($root, 'echo daxdb_sesion(), "\n";', array_merge($tds['env'], ['WWW_TEST' => '1'], $env));
    $err = trim(str_replace($tds['port'], 'PORT', $r['err']));
    echo str_pad($name, 30), "rc={$r['rc']} out=", trim($r['out']), $err === '' ? '' : "\n  $err", "\n";
    $files = implode('', array_map('file_get_contents', glob("$root/tmp/*")));
    foreach ([$tds['password'], 'bad-pass-word'] as $secret)
        if (str_contains($files . $r['err'], $secret)) echo "  LEAK: $secret\n";
    if (preg_match('/^Abierto con usuario.*$/m', ketu_trace($root), $m)) echo "  ", preg_replace('/glogin=\d+/', 'glogin=N', $m[0]), "\n";
    ketu_rm($root);
}
unlink($conf);
ketu_stop_tds($tds);
?>
--EXPECT--
== plain
print 'informa'             rc=0 txt=[] fetch=[10]
raiserror('aviso', 10, 1)   rc=0 txt=[] fetch=[10]
raiserror('grave', 16, 2)   rc=50000 txt=[grave] fetch=[10]
select * from nada          rc=208 txt=[Invalid object name 'nada'.] fetch=[10]
selec a fro t               rc=102 txt=[Incorrect syntax near 'selec'.] fetch=[10]
select a from t             rc=0 txt=[] fetch=[]
sql.log:
--- entry
dberr: 50000  [aviso]
sql: [raiserror('aviso', 10, 1)]
--- entry
dberr: 50000  [grave]
sql: [raiserror('grave', 16, 2)]
--- entry
dberr: 208  [Invalid object name 'nada'.]
sql: [select * from nada]
--- entry
dberr: 102  [Incorrect syntax near 'selec'.]
sql: [selec a fro t]
== development mode
print 'informa'             rc=0 txt=[] fetch=[10]
SQL ERROR * dberr: 50000  [aviso]<br>sql: [raiserror('aviso', 10, 1)]
<br>raiserror('aviso', 10, 1)   rc=0 txt=[] fetch=[10]
SQL ERROR * dberr: 50000  [grave]<br>sql: [raiserror('grave', 16, 2)]
<br>raiserror('grave', 16, 2)   rc=50000 txt=[grave] fetch=[10]
SQL ERROR * dberr: 208  [Invalid object name 'nada'.]<br>sql: [select * from nada]
<br>select * from nada          rc=208 txt=[Invalid object name 'nada'.] fetch=[10]
SQL ERROR * dberr: 102  [Incorrect syntax near 'selec'.]<br>sql: [selec a fro t]
<br>selec a fro t               rc=102 txt=[Incorrect syntax near 'selec'.] fetch=[10]
select a from t             rc=0 txt=[] fetch=[]
== start-up logins
WWW_PASSWD                    rc=0 out=1
  Abierto con usuario (ketu/xxxxx) conexiones=1000   glogin=N
WWW_PASSWDE before WWW_PASSWD rc=0 out=1
  Abierto con usuario (ketu/xxxxx) conexiones=1000   glogin=N
name from FREETDSCONF         rc=0 out=1
  Abierto con usuario (ketu/xxxxx) conexiones=1000   glogin=N
wrong password                rc=1 out=
  ketu: abrir_bd_sql. No se puede abrir SQL Server: servidor (127.0.0.1:PORT) usuario (ketu): Login failed for user 'ketu'. General SQL Server error: Check messages from the SQL Server Adaptive Server connection failed (127.0.0.1)
ketu: Error intentado abrir el cursor
  Abierto con usuario (ketu/xxxxx) conexiones=1000   glogin=N
wrong WWW_PASSWDE             rc=1 out=
  ketu: abrir_bd_sql. No se puede abrir SQL Server: servidor (127.0.0.1:PORT) usuario (ketu): Login failed for user 'ketu'. General SQL Server error: Check messages from the SQL Server Adaptive Server connection failed (127.0.0.1)
ketu: Error intentado abrir el cursor
  Abierto con usuario (ketu/xxxxx) conexiones=1000   glogin=N
empty user is sa              rc=1 out=
  ketu: abrir_bd_sql. No se puede abrir SQL Server: servidor (127.0.0.1:PORT) usuario (sa): Login failed for user 'sa'. General SQL Server error: Check messages from the SQL Server Adaptive Server connection failed (127.0.0.1)
ketu: Error intentado abrir el cursor
  Abierto con usuario (sa/xxxxx) conexiones=1000   glogin=N
server down                   rc=1 out=
  ketu: abrir_bd_sql. No se puede abrir SQL Server: servidor (127.0.0.1:1) usuario (ketu): Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1)
ketu: Error intentado abrir el cursor
  Abierto con usuario (ketu/xxxxx) conexiones=1000   glogin=N
no database name              rc=1 out=
  ketu: abrir_bd_sql. WWW_NOMBREBD is empty: SQL Server (WWW_TIPOBD "SQLSERVER") needs the database's name; servidor (127.0.0.1:PORT) usuario (ketu)
ketu: abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.