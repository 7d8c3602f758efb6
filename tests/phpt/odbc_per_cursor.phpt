--TEST--
One ODBC connection per cursor: WWW_DSNE with its scrambled password, WWW_CERRARCUR 1/0/other, failed logins end the process with masked traces
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_DSN')) die('skip no PostgreSQL test cluster'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\n");
$dsn = $backends['postgresql']['dsn'];
$dsne = str_replace('PWD=ketu-secret', 'PWD=X;', $dsn);
$scrambled = fn($p) => trim(shell_exec(escapeshellarg(ketu_tool('ketu-password')) . ' ' . escapeshellarg($p)));
$page = <<<'PHP'
$s = daxdb_sesion();
$pids = [];
foreach ([1, 2] as $i) {
    $c = daxdb_exec($s, "0", "select pg_backend_pid() as pid");
    echo "cursor $c: rc=$daxrc ", trim(strtok($daxtxt, "\n")), " fetch=[", daxdb_fetch($c, $row), "]\n";
    $pids[] = $row['pid'] ?? '';
}
echo "own connections: ", json_encode($pids[0] !== '' && $pids[0] !== $pids[1]), "\n";
PHP;
$env = ['WWW_TIPOBD' => 'ODBC', 'WWW_TIPO_ODBC' => '2', 'WWW_DSNE' => $dsne, 'WWW_GLOBAL' => '3', 'WWW_CURSOR' => '5'];
foreach (['1', '0', '7'] as $cerrar) {
    echo "--- WWW_CERRARCUR=$cerrar\n";
    $root = ketu_root();
    $r = ketu_php($root, $page, $env + ['WWW_PASSWDE' => $scrambled('ketu-secret'), 'WWW_CERRARCUR' => $cerrar]);
    echo $r['out'], "rc=", $r['rc'], "\n";
    preg_match_all('/^abrir_bd_odbc\. \[\d\].*$/m', ketu_trace($root), $m);
    echo count($m[0]), " start-up connections traced\n";
    if ($m[0]) echo preg_replace('/Database=\w+/', 'Database=DB', $m[0][0]), "\n";
    ketu_rm($root);
}

echo "--- a wrong password ends the process at the cursor's connection\n";
$root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
$r = ketu_php($root, $page, $env + ['WWW_PASSWDE' => $scrambled('wrong')]);
echo "rc=", $r['rc'], "\n";
preg_match('/^cursor_odbc\. error al SQLDriverConnect.*$/m', ketu_tmp($root, 'f1.log'), $m);
echo preg_replace(['/\(\d+\)/', '/Database=\w+/'], ['(H)', 'Database=DB'], $m[0] ?? 'no line'), "\n";
var_dump(strpos(ketu_tmp($root, 'f1.log') . ketu_trace($root), 'wrong'));
ketu_rm($root);

echo "--- and the single connection at start-up\n";
$root = ketu_root();
$r = ketu_php($root, 'echo "served\n";', ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => str_replace('ketu-secret', 'wrong', $dsn)]);
echo $r['out'], "rc=", $r['rc'], "\n";
preg_match('/^abrir_bd_odbc\. SQLDriverConnect error.*$/m', ketu_trace($root), $m);
echo preg_replace('/Database=\w+/', 'Database=DB', $m[0] ?? 'no line'), "\n";
var_dump(strpos(ketu_trace($root), 'wrong'));
ketu_rm($root);
ketu_drop_backends($backends);
?>
--EXPECTF--
--- WWW_CERRARCUR=1
cursor 1: rc=0  fetch=[]
cursor 2: rc=0  fetch=[]
own connections: true
rc=0
0 start-up connections traced
--- WWW_CERRARCUR=0
cursor 1: rc=0  fetch=[]
cursor 2: rc=0  fetch=[]
own connections: true
rc=0
6 start-up connections traced
abrir_bd_odbc. [0] SQLDriverConnect ok  dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx;] rc=0
--- WWW_CERRARCUR=7
cursor 1: rc=-1 Error: SQLExecDirect fetch=[10]
cursor 2: rc=-1 Error: SQLExecDirect fetch=[10]
own connections: false
rc=0
0 start-up connections traced
--- a wrong password ends the process at the cursor's connection
rc=1
cursor_odbc. error al SQLDriverConnect (H) rc=-1  gdsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx;]
bool(false)
--- and the single connection at start-up
rc=1
abrir_bd_odbc. SQLDriverConnect error  dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx] rc=-1
bool(false)
