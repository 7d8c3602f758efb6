--TEST--
Command line: php -m, -v, -i, a script that never calls the module and the session cleaner's call run as if the module were not configured; the first call starts it, with its fatal events, cause first
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// Configured, but nothing can start: start-up would end every process.
$setups = [
    'database down' => [['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'ODBC',
                         'WWW_DSN' => 'Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=1;Database=x;UID=app;PWD=s3cret'], null],
    'sqlserver without database' => [['WWW_TIPOBD' => 'SQLSERVER', 'WWW_SERVIDOR' => '127.0.0.1:1', 'WWW_USERBD' => 'app',
                                      'WWW_PASSWD' => 's3cret'], null],
    'tmp missing' => [['WWW_TIPOBD' => 'ODBC'], fn($root) => rmdir("$root/tmp")],
    'directive refused' => [['WWW_TIPOBD' => 'MYSQL'], null, ['-d', 'ketu.link_timeout=soon']],
    // The test cluster's role, with a password it does not have.
    'wrong password' => [['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'ODBC',
                          'WWW_DSN' => str_replace('PWD=ketu-secret', 'PWD=s3cret', (string)getenv('KETU_PG_DSN'))], null],
];
// What Debian's sessionclean asks PHP (with the module enabled for the server only).
$sessionclean = 'foreach (ini_get_all("session") as $k => $v) echo "$k=" . $v["local_value"] . "\n";';
$commands = [
    '-m' => ['-m'],
    '-v' => ['-v'],
    '-i' => ['-i'],
    'no module call' => ['-r', 'echo "done\n";'],
    'sessionclean' => ['-d', "error_reporting='~E_ALL'", '-r', $sessionclean],
];
$run = function (string $root, array $env, array $args) {
    $p = proc_open(array_merge([PHP_BINARY, '-n', '-d', 'extension=' . ketu_so()], $args),
                   [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, null,
                   ketu_env($root, $env));
    $out = stream_get_contents($pipes[1]);
    $err = stream_get_contents($pipes[2]);
    return [proc_close($p), $out, $err];
};
foreach ($setups as $name => $setup) {
    [$env, $break] = $setup;
    $extra = $setup[2] ?? [];
    $root = ketu_root();
    if ($break) $break($root);
    echo "== $name\n";
    foreach ($commands as $label => $args) {
        [$rc, $out, $err] = $run($root, $env, array_merge($extra, $args));
        $files = is_dir("$root/tmp") ? array_diff(scandir("$root/tmp"), ['.', '..']) : [];
        echo "$label: rc=$rc stderr=", json_encode($err), " tmp=", json_encode(array_values($files)),
             $out === '' ? " (no output)" : "", "\n";
    }
    // php -i names the module and says start-up has not run.
    [, $info] = $run($root, $env, array_merge($extra, ['-i']));
    preg_match('/^Start-up => (.*)$/m', $info, $m);
    echo "php -i: ", $m[1] ?? '(no start-up line)', "\n";
    // The first call starts it: the same end as start-up at module start.
    [$rc, $out, $err] = $run($root, $env, array_merge($extra, ['-r', 'echo "before\n"; daxdb_sesion(); echo "after\n";']));
    echo "first call: rc=$rc stdout=", json_encode($out), "\n", str_replace($root, 'ROOT', $err);
    echo strpos($err, 's3cret') === false ? "no password\n" : "PASSWORD SHOWN\n";
    ketu_rm($root);
}
?>
--EXPECTF--
== database down
-m: rc=0 stderr="" tmp=[]
-v: rc=0 stderr="" tmp=[]
-i: rc=0 stderr="" tmp=[]
no module call: rc=0 stderr="" tmp=[]
sessionclean: rc=0 stderr="" tmp=[]
php -i: at the first call of a ketu function (command line)
first call: rc=1 stdout="before\n"
ketu: abrir_bd_odbc. the ODBC connection failed: dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=1;Database=x;UID=app;PWD=xxxxx]: 08001 %SConnection refused%S
ketu: abrir_bd_odbc. SQLDriverConnect error  dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=1;Database=x;UID=app;PWD=xxxxx] rc=-1
no password
== sqlserver without database
-m: rc=0 stderr="" tmp=[]
-v: rc=0 stderr="" tmp=[]
-i: rc=0 stderr="" tmp=[]
no module call: rc=0 stderr="" tmp=[]
sessionclean: rc=0 stderr="" tmp=[]
php -i: at the first call of a ketu function (command line)
first call: rc=1 stdout="before\n"
ketu: abrir_bd_sql. WWW_NOMBREBD is empty: SQL Server (WWW_TIPOBD "SQLSERVER") needs the database's name; servidor (127.0.0.1:1) usuario (app)
ketu: abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis.
no password
== tmp missing
-m: rc=0 stderr="" tmp=[]
-v: rc=0 stderr="" tmp=[]
-i: rc=0 stderr="" tmp=[]
no module call: rc=0 stderr="" tmp=[]
sessionclean: rc=0 stderr="" tmp=[]
php -i: at the first call of a ketu function (command line)
first call: rc=1 stdout="before\n"
ketu: ROOT/tmp: missing (No such file or directory)
ketu: Superado numero MPID, asignacion procesos.
no password
== directive refused
-m: rc=0 stderr="" tmp=[]
-v: rc=0 stderr="" tmp=[]
-i: rc=0 stderr="" tmp=[]
no module call: rc=0 stderr="" tmp=[]
sessionclean: rc=0 stderr="" tmp=[]
php -i: at the first call of a ketu function (command line)
first call: rc=1 stdout="before\n"
ketu: php.ini: ketu.link_timeout = "soon" refused: not a whole number of seconds from 0 to 86400 (KETU_LINK_TIMEOUT)
no password
== wrong password
-m: rc=0 stderr="" tmp=[]
-v: rc=0 stderr="" tmp=[]
-i: rc=0 stderr="" tmp=[]
no module call: rc=0 stderr="" tmp=[]
sessionclean: rc=0 stderr="" tmp=[]
php -i: at the first call of a ketu function (command line)
first call: rc=1 stdout="before\n"
ketu: abrir_bd_odbc. the ODBC connection failed: dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=ketu;UID=ketu;PWD=xxxxx]: 08001 %Spassword authentication failed for user "ketu"%S
ketu: abrir_bd_odbc. SQLDriverConnect error  dsn=[Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=ketu;UID=ketu;PWD=xxxxx] rc=-1
no password
