--TEST--
Oracle layer logon: a wrong password, an unreachable server and an unknown data source end the worker with the user, the connect string and the driver's reason, the password masked; a password holding ; { } = logs on
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_DSN')) die('skip no PostgreSQL cluster'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_oracle_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (7);\n");
$pg = $backends['oracle-postgresql'];
$tns = $pg['env']['WWW_TNS'];
// A loopback port that nothing listens on.
$server = stream_socket_server('tcp://127.0.0.1:0');
$closed = (int)substr(strrchr(stream_socket_get_name($server, false), ':'), 1);
fclose($server);
$odd = "p;{w}=x'" . bin2hex(random_bytes(3));
$role = 'k' . bin2hex(random_bytes(5));
ketu_pg_psql($pg['db'], "CREATE ROLE $role LOGIN PASSWORD '" . str_replace("'", "''", $odd) . "';\n"
    . "GRANT SELECT ON t TO $role;");

$page = 'echo "logged on\n"; $s = daxdb_sesion(); $c = daxdb_exec($s, "0", "select a from t"); echo daxdb_fetch($c, $row), json_encode($row), "\n";';
$cases = [
    'wrong password' => [['WWW_PASSWD' => 'not-the-secret'], 'password authentication failed'],
    'unreachable server' => [['WWW_TNS' => preg_replace('/Port=\d+/', "Port=$closed", $tns) . ';PWD=in-tns-secret'], 'Connection refused'],
    'no such data source' => [['WWW_TNS' => 'ketu_no_such_source'], 'IM002'],
    'password with ; { } =' => [['WWW_NOMBREBD' => $role, 'WWW_PASSWD' => $odd], null],
];
foreach ($cases as $what => [$env, $reason]) {
    echo "-- $what\n";
    $root = ketu_root();
    $env = array_merge($pg['env'], $env);
    $r = ketu_php($root, $page, $env);
    echo $r['out'], "rc={$r['rc']}\n";
    foreach (explode("\n", $r['err']) as $line)
        if (str_contains($line, 'Abrir_bd') || str_contains($line, 'WWW_'))
            echo "stderr: ", str_replace([$tns, $role, (string)$closed, $pg['db']], ['TNS', 'ROLE', 'CLOSED', 'DB'], preg_replace('/ rc\(-?\d+\) .*/', ' rc(N) REASON', $line)), "\n";
    if ($reason !== null) {
        echo "reason on stderr: ", json_encode(str_contains($r['err'], $reason)), ", in the trace: ",
             json_encode(str_contains(ketu_trace($root), $reason)), "\n";
        echo "reboot.txt: ", json_encode(str_contains(ketu_tmp($root, 'reboot.txt'), "Abrir_bd. Conexion ORACLE incorrecta.\nInformar WWW_NOMBREBD(")), "\n";
    }
    $everything = $r['out'] . $r['err'] . implode('', array_map('file_get_contents', glob("$root/tmp/*")));
    foreach ([$env['WWW_PASSWD'], 'in-tns-secret'] as $secret)
        if (str_contains($everything, $secret)) echo "secret shown: $secret\n";
    ketu_rm($root);
}
ketu_pg_psql($pg['db'], "DROP OWNED BY $role; DROP ROLE $role;");
ketu_drop_backends($backends);
?>
--EXPECT--
-- wrong password
rc=1
stderr: Abrir_bd. Conexion ORACLE incorrecta.
stderr: Informar WWW_NOMBREBD, WWW_PASSWD, WWW_TNS.
stderr: ketu: Abrir_bd. rc(N) REASON
stderr: ketu: Abrir_bd. Conexion ORACLE incorrecta.
stderr: Informar WWW_NOMBREBD(ketu), WWW_PASSWD(xxxxx), WWW_TNS(TNS).
reason on stderr: true, in the trace: true
reboot.txt: true
-- unreachable server
rc=1
stderr: Abrir_bd. Conexion ORACLE incorrecta.
stderr: Informar WWW_NOMBREBD, WWW_PASSWD, WWW_TNS.
stderr: ketu: Abrir_bd. rc(N) REASON
stderr: ketu: Abrir_bd. Conexion ORACLE incorrecta.
stderr: Informar WWW_NOMBREBD(ketu), WWW_PASSWD(xxxxx), WWW_TNS(Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=CLOSED;Database=DB;PWD=xxxxx).
reason on stderr: true, in the trace: true
reboot.txt: true
-- no such data source
rc=1
stderr: Abrir_bd. Conexion ORACLE incorrecta.
stderr: Informar WWW_NOMBREBD, WWW_PASSWD, WWW_TNS.
stderr: ketu: Abrir_bd. rc(N) REASON
stderr: ketu: Abrir_bd. Conexion ORACLE incorrecta.
stderr: Informar WWW_NOMBREBD(ketu), WWW_PASSWD(xxxxx), WWW_TNS(ketu_no_such_source).
reason on stderr: true, in the trace: true
reboot.txt: true
-- password with ; { } =
logged on
{"a":"7"}
rc=0
