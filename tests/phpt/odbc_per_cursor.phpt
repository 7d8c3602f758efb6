--TEST--
One ODBC connection per cursor: WWW_DSNE with its scrambled password, WWW_CERRARCUR 1/0/other, a failed login at a cursor's opening fails its statements and the process goes on, with masked traces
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

// The database refusing (here a wrong password; a restart or a full connection table
// alike) fails that cursor's statements; the process and its other sessions go on, and
// the cursor's next opening connects again.
echo "--- a wrong password at the cursor's connection fails its statements, the process goes on\n";
$root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
$r = ketu_php($root, $page . 'echo "still here\n";', $env + ['WWW_PASSWDE' => $scrambled('wrong')]);
echo $r['out'], "rc=", $r['rc'], "\n";
preg_match_all('/^cursor_odbc\. error al SQLDriverConnect.*$/m', ketu_tmp($root, 'f1.log'), $m);
echo count($m[0]), " failed connections in the session log: ",
     preg_replace(['/\(\d+\)/', '/Database=\w+/'], ['(H)', 'Database=DB'], $m[0][0] ?? 'no line'), "\n";
$log = ketu_tmp($root, 'sql.log');
echo "sql.log: ", substr_count($log, 'cursor_odbc. error al SQLDriverConnect'), " entries, the driver's reason: ",
     json_encode(strpos($log, 'password authentication failed') !== false), "\n";
var_dump(strpos(ketu_tmp($root, 'f1.log') . ketu_trace($root) . $log, 'wrong'));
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
--- a wrong password at the cursor's connection fails its statements, the process goes on
cursor 1: rc=-1 Error: SQLExecDirect fetch=[10]
cursor 2: rc=-1 Error: SQLExecDirect fetch=[10]
own connections: false
still here
rc=0
2 failed connections in the session log: cursor_odbc. error al SQLDriverConnect (H) rc=-1  gdsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx;]
sql.log: 2 entries, the driver's reason: true
bool(false)
--- and the single connection at start-up
rc=1
abrir_bd_odbc. SQLDriverConnect error  dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx] rc=-1
bool(false)
