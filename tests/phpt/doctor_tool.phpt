--TEST--
ketu-doctor: planted faults are named in plain words, with the exit status of their weight; no secret is printed and nothing is written under tmp/; what WWW_ORIGEN and MERKO_ make of the statements; SQL Server's login tried on the TDS stand-in; the AS/400 link's settings and a connection to its listener stand-in
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\n");
$sqlite = $backends['sqlite']['dsn'];
$ini = fn(array $lines) => implode("\n", $lines) . "\n";
$quiet = "WWW_TEST          0";
$odbc = "WWW_TIPOBD        ODBC";
$names = fn($n) => implode("\n", array_map(fn($i) => "T$i", range(1, $n))) . "\n";
function ketu_scrambled(string $password): string {
    return trim(shell_exec(escapeshellarg(ketu_tool('ketu-password')) . ' ' . escapeshellarg($password)));
}
$scrambled = ketu_scrambled('ketu-secret');

// Every case reads an SQLite-like source and maps MERKO_, unless it says otherwise.
$source = ['WWW_ORIGEN' => 'ODBC', 'MERKO_' => 'main.'];
// [name, config files, environment, what to do to the root first]
$cases = [
    ['tabs', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_PASSWD\t\tS3cr3t-tab", "WWW_TEST\t1", "WWW_DSN           $sqlite"])], [], null],
    ['misplaced columns', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_PASSWD      S3cr3t-col", "WWW_PASSWDE=S3cr3t-eq", "WWW_GLOBAL           10", "KETU_SCRAMBLE_PLAIN x", "WWW_DSN           $sqlite"])], [], null],
    ['lower-case product', ['entorno.ini' => $ini([$quiet, "WWW_TIPOBD        odbc", "WWW_ORIGEN        Oracle"])], [], null],
    ['no slots', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_GLOBAL        0", "WWW_DSN           $sqlite"])], [], null],
    ['missing tmp', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])], [], fn($root) => rmdir("$root/tmp")],
    ['planted link, open tmp', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])], [],
     function ($root) {
         symlink('/etc/hostname', "$root/tmp/sql.log");
         file_put_contents("$root/victim", "x");
         link("$root/victim", "$root/tmp/asigna.txt");
         chmod("$root/tmp", 0777);
     }],
    ['list over its limit', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"]), 'sqlserver.ini' => $names(251),
     'daxbasebd.ini' => "xw_usuarios\npedidos\tviejos\n"], [], null],
    ['bad DSN on SQLite, readable password', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           Driver=SQLite3;Database=/nonexistent/dir/x.db;PWD=S3cr3t-dsn"])], [],
     fn($root) => chmod("$root/config/entorno.ini", 0644)],
    ['no entorno.ini, full trace', [], ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $sqlite], null],
    ['good on SQLite', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite;PWD=S3cr3t-good"])], [], null],
    // What the product behind the source makes of new cursors and of MERKO_ statements.
    ['no WWW_ORIGEN', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])], ['WWW_ORIGEN' => ''], null],
    ['WWW_ORIGEN ODBC, MERKO_ unset', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])], ['MERKO_' => ''], null],
    ['WWW_ORIGEN ODBC, MERKO_ refused', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])], ['MERKO_' => 'MERKO_X'], null],
    ['WWW_ORIGEN ODBC_DB2, MERKO_ unset', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])], ['WWW_ORIGEN' => 'ODBC_DB2', 'MERKO_' => ''], null],
    ['login and slot settings', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_ENCRIP_PASS   1", "WWW_PASSWD=S3cr3t-eq-and-more-of-it", "WWW_DSN           $sqlite"])],
     ['KETU_SLOT_IDLE_SECONDS' => 'soon'], null],
    // deploy/status.php's client list: one word that is no network shuts the page to all.
    ['status page clients', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $sqlite"])],
     ['KETU_STATUS_ALLOW' => '10.0.0.0/8, 127.0.0.1/33'], null],
];
if (isset($backends['postgresql'])) {
    $pg = $backends['postgresql']['dsn'];
    $cases[] = ['good on PostgreSQL', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           $pg"])], [], null];
    $cases[] = ['per cursor on PostgreSQL', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_TIPO_ODBC     2",
        "WWW_DSNE          " . str_replace('PWD=ketu-secret', 'PWD=X;', $pg), "WWW_PASSWDE       $scrambled"])], [], null];
    $cases[] = ['wrong password on PostgreSQL', [], ['WWW_TIPOBD' => 'ODBC', 'WWW_TEST' => '0',
        'WWW_DSN' => str_replace('PWD=ketu-secret', 'PWD=S3cr3t-wrong', $pg)], null];
} else {
    echo "(PostgreSQL cases skipped)\n";
}
// SQL Server is the product when WWW_TIPOBD is unset, and logs in at start-up.
$cases[] = ['SQL Server by default, no WWW_NOMBREBD', ['entorno.ini' => $ini([$quiet])], ['WWW_TIPOBD' => ''], null];
$tds = ketu_start_tds("CREATE TABLE t (a int);\n", 'S3cr3t-tds');
$conf = sys_get_temp_dir() . '/ketu-freetds-' . bin2hex(random_bytes(4)) . '.conf';
if ($tds) {
    file_put_contents($conf, "[merko]\n\thost = 127.0.0.1\n\tport = {$tds['port']}\n\ttds version = 7.4\n");
    $sqlserver = fn(array $env) => array_merge($tds['env'], $env);
    $cases[] = ['good on SQL Server', ['entorno.ini' => $ini([$quiet])], $sqlserver([]), null];
    $cases[] = ['SQL Server by name, both passwords, development mode', ['entorno.ini' => $ini([$quiet, "WWW_DESARROLLO    1",
        "WWW_SERVIDOR      merko", "FREETDSCONF       $conf", "WWW_PASSWDE       " . ketu_scrambled('S3cr3t-tds')])],
        $sqlserver(['WWW_PASSWD' => 'S3cr3t-unused', 'WWW_SERVIDOR' => '']), null];
    $cases[] = ['wrong password on SQL Server', ['entorno.ini' => $ini([$quiet])], $sqlserver(['WWW_PASSWD' => 'S3cr3t-wrong']), null];
    $cases[] = ['unknown database on SQL Server', ['entorno.ini' => $ini([$quiet])], $sqlserver(['WWW_NOMBREBD' => 'nada']), null];
    $cases[] = ['SQL Server down', ['entorno.ini' => $ini([$quiet])], $sqlserver(['WWW_SERVIDOR' => '127.0.0.1:1']), null];
} else {
    echo "(SQL Server cases skipped)\n";
}
// The AS/400 link: its settings as read, and a TCP connection to the listener stand-in.
require_once __DIR__ . '/as400.inc';
$as400 = as400_start("CREATE TABLE t (a integer);\n");
$link = fn(array $env) => array_merge(['WWW_TIPOBD' => 'AS400', 'WWW_SERVAS' => '127.0.0.1',
    'WWW_SERVPORT' => (string)$as400['port'], 'WWW_GLOBAL' => '79'], $env);
$cases[] = ['AS/400 link on the stand-in', ['entorno.ini' => $ini([$quiet, "KETU_LINK_SHIFT   0x2C", "KETU_LINK_TIMEOUT 30"])], $link([]), null];
$cases[] = ['AS/400 link, unreadable values, listener down, too many slots', ['entorno.ini' => $ini([$quiet])],
    $link(['WWW_SERVPORT' => '1', 'WWW_GLOBAL' => '', 'KETU_LINK_SHIFT' => '0x1ff', 'KETU_LINK_TIMEOUT' => '5s', 'WWW_BUFSIZE' => '4k']), null];
$cases[] = ['AS/400 link as second product, no server', ['entorno.ini' => $ini([$quiet, $odbc, "WWW_TIPOBD1       AS400", "WWW_DSN           $sqlite"])],
    $link(['WWW_TIPOBD' => 'ODBC', 'WWW_SERVAS' => '']), null];
// With SQL Server beside the link start-up logs in to it and ends the process when it
// cannot: the doctor tries the same login.
if ($tds) {
    $cases[] = ['AS/400 link with SQL Server second, wrong password', ['entorno.ini' => $ini([$quiet]), 'sqlserver.ini' => "pedidos\n"],
        $link(array_merge($tds['env'], ['WWW_TIPOBD' => 'DB400', 'WWW_PASSWD' => 'S3cr3t-wrong'])), null];
}
// The Oracle product's logon settings, and its logon tried on PostgreSQL.
$oracle = fn(array $env) => array_merge(['WWW_TIPOBD' => 'ORACLE', 'WWW_NOMBREBD' => 'ketu'], $env);
$cases[] = ['Oracle without WWW_TNS or user, development mode', ['entorno.ini' => $ini([$quiet, "WWW_DESARROLLO    1"])],
    $oracle(['WWW_NOMBREBD' => '', 'WWW_TNS' => '']), null];
if (isset($backends['postgresql'])) {
    $tns = preg_replace('/;?(UID|PWD)=[^;]*/', '', $backends['postgresql']['dsn']);
    $cases[] = ['Oracle on PostgreSQL', ['entorno.ini' => $ini([$quiet])],
        $oracle(['WWW_TNS' => $tns, 'WWW_PASSWD' => 'ketu-secret', 'WWW_ORA_NLS' => 'SET search_path TO public']), null];
    $cases[] = ['Oracle, wrong password', ['entorno.ini' => $ini([$quiet])], $oracle(['WWW_TNS' => $tns, 'WWW_PASSWD' => 'S3cr3t-wrong']), null];
}

foreach ($cases as [$name, $files, $env, $prepare]) {
    $root = ketu_root($files);
    chmod("$root/tmp", 0750);
    if (is_file("$root/config/entorno.ini")) chmod("$root/config/entorno.ini", 0640);
    if ($prepare) $prepare($root);
    $before = is_dir("$root/tmp") ? scandir("$root/tmp") : [];
    // The machine's own web servers are not the site under test: their configuration
    // files are named where none is.
    $elsewhere = ['--apache-mpm', "$root/none", '--fpm-pools', "$root/none", '--php-ini', "$root/none"];
    [$rc, $out] = ketu_sh_env([ketu_tool('ketu-doctor'), ...$elsewhere], ketu_env($root, array_merge($source, $env)));
    $after = is_dir("$root/tmp") ? scandir("$root/tmp") : [];
    if ($tds) $out = str_replace([(string)$tds['port'], $conf], ['PORT', 'CONF'], $out);
    $out = str_replace(":{$as400['port']} ", ':LINKPORT ', $out);
    if (isset($backends['postgresql'])) $out = str_replace($backends['postgresql']['db'], 'DB', $out);
    echo "== $name: exit $rc\n";
    foreach (explode("\n", $out) as $line) {
        if (preg_match('/^  (warning|error) +(.*)$/', $line, $m)) echo "$m[1]: $m[2]\n";
        // A line whose name holds part of its value, as the process trace shows it.
        if (preg_match("/^  (line \\d+) +('.*)$/", $line, $m)) echo "shown: $m[1] $m[2]\n";
        if (preg_match('/^  ok +(connected.*|server .*|login .*|the AS\/400 listener at .*|byte shift .*|a reply .*|second product.*|logged on .*|the database is .*|fetches on .*|user .*)$/', $line, $m)) echo "ok: $m[1]\n";
        if (preg_match('/^  note +(.*(WWW_PASSWDE|trial|WWW_ORA_NLS).*)$/', $line, $m)) echo "note: $m[1]\n";
    }
    if (preg_match('/S3cr3t|ketu-secret|' . preg_quote($scrambled, '/') . '|' . preg_quote(ketu_scrambled('S3cr3t-tds'), '/') . '/', $out))
        echo "SECRET PRINTED\n$out";
    if ($before != $after) echo "tmp/ changed: ", implode(' ', array_diff($after, $before)), "\n";
    if (is_link("$root/tmp/sql.log")) unlink("$root/tmp/sql.log");
    ketu_rm($root);
}

echo "== usage\n";
[$rc, $out] = ketu_sh_env([ketu_tool('ketu-doctor'), '--bogus'], ketu_env('/nonexistent'));
echo "exit $rc\n";
$root = ketu_root(['entorno.ini' => $ini([$quiet, $odbc, "WWW_DSN           Driver=SQLite3;Database=/nonexistent/x.db"])]);
[$rc, $out] = ketu_sh_env([ketu_tool('ketu-doctor'), '--root', $root, '--no-connect', '--apache-mpm', "$root/none",
                           '--fpm-pools', "$root/none", '--php-ini', "$root/none"], ketu_env('/nonexistent', $source));
echo "--root and --no-connect: exit $rc, ", preg_match('/trial connection skipped/', $out) ? "skipped" : $out, "\n";
ketu_rm($root);
ketu_drop_backends($backends);
if ($tds) ketu_stop_tds($tds);
@unlink($conf);
as400_stop($as400);

// Runs a command with an environment of its own; returns [exit code, output].
function ketu_sh_env(array $command, array $env): array {
    $p = proc_open($command, [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['redirect', 1]], $pipes, null, $env);
    $out = stream_get_contents($pipes[1]);
    return [proc_close($p), $out];
}
?>
--EXPECTF--
== tabs: exit 1
shown: line 3 'WWW_PASSWD<TAB><TAB>'... = 'xxxxx'
warning: line 3 (WWW_PASSWD): holds a tab; tabs are not blanks: the name is columns 1-18 exactly as written and the value starts at column 19, so pad with blanks; as written it defines a variable whose name holds the tab and what follows it
warning: line 4 (WWW_TEST): holds a tab; tabs are not blanks: the name is columns 1-18 exactly as written and the value starts at column 19, so pad with blanks; as written the line defines nothing
ok: connected, and disconnected again
== misplaced columns: exit 1
shown: line 3 'WWW_PASSWD      '... = 'xxxxx'
warning: line 3 (WWW_PASSWD): the value starts at column 17, before column 19; columns 1-18 are the name, so this line defines a variable whose name holds part of the value
shown: line 4 'WWW_PASSWDE'... = 'xxxxx'
warning: line 4 (WWW_PASSWDE): '=' does not separate name and value: the name is columns 1-18 and the value starts at column 19
warning: line 5 (WWW_GLOBAL): the value starts after column 19; the blanks before it are part of the value
warning: line 6: KETU_SCRAMBLE_PLAIN is longer than the 18 name columns; it cannot be set in entorno.ini, only in the server's environment
ok: connected, and disconnected again
== lower-case product: exit 2
warning: WWW_TIPOBD is 'odbc', which names no product: names are compared exactly, in upper case, so it counts as SQLSERVER (1); write ODBC
warning: WWW_ORIGEN is 'Oracle', which names no product: names are compared exactly, in upper case, so it counts as SQLSERVER (1); write ORACLE
error: WWW_NOMBREBD is empty while the product is SQL Server (WWW_TIPOBD names no product): every PHP process that loads the module ends at start-up with exit status 1 ("abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis."); set WWW_NOMBREBD to the database, or WWW_TIPOBD to the product the site uses
warning: WWW_SERVIDOR is empty: dbopen is given no server name, so FreeTDS falls back on its own default; name the server or host:port
ok: login 'sa' (WWW_USERBD unset: the default), no password
note: no trial connection: without WWW_NOMBREBD start-up ends before it connects
== no slots: exit 2
error: WWW_GLOBAL '0' gives no session slots: every daxdb_sesion answers "-1"
ok: connected, and disconnected again
== missing tmp: exit 2
error: %s/tmp: missing (No such file or directory): every PHP process that loads the module ends at start-up with "Superado numero MPID, asignacion procesos."
ok: connected, and disconnected again
== planted link, open tmp: exit 2
warning: %s/tmp is writable by every user of the machine (mode 0777): anyone could plant files or links among the logs; give it to the web server's user alone (chmod 0750 or 0700)
error: tmp/asigna.txt has 2 names (a hard link): the module never makes one; remove it and find out who planted it
error: tmp/sql.log is a symbolic link (to /etc/hostname): the module never makes one; remove it and find out who planted it
ok: connected, and disconnected again
== list over its limit: exit 2
error: sqlserver.ini holds more than 250 names: start-up ends every worker
warning: daxbasebd.ini line 2: the name 'PEDIDOS<TAB>VIEJOS' holds a tab or a control character (only blanks end a name): it can never match a table
ok: connected, and disconnected again
== bad DSN on SQLite, readable password: exit 2
warning: entorno.ini holds a password and is readable by every user (mode 0644): make it readable by the web server's group alone (chmod 0640)
error: the connection failed: [HY000] [SQLite]connect failed (native 14); every worker ends at start-up
== no entorno.ini, full trace: exit 1
warning: %s/config/entorno.ini cannot be read: start-up goes on with the server's environment and the trace level stays 1 (full trace), so every page writes traces under tmp/
warning: trace level 1 (WWW_TEST ''): full trace; every call writes under tmp/; use 0 in production
ok: connected, and disconnected again
== good on SQLite: exit 0
ok: connected, and disconnected again
== no WWW_ORIGEN: exit 1
warning: WWW_ORIGEN is not set, so the source counts as SQL Server: every new cursor sends "set dateformat" (and "use" when WWW_NOMBREBD is set), which fail into sql.log on any other product; set WWW_ORIGEN to the product behind the source (ODBC for SQLite, PostgreSQL and the like), or to SQLSERVER if it is one
ok: connected, and disconnected again
== WWW_ORIGEN ODBC, MERKO_ unset: exit 1
warning: WWW_ORIGEN ODBC without a MERKO_ mapping: statements that name a MERKO_ table are rewritten in the AS/400 dialect (TOP n becomes FETCH FIRST n ROWS only, IDENTI becomes RRN(table), + between strings ||, MERKO_ is dropped); set MERKO_ to the prefix the tables have here (main. on SQLite, the schema and a dot elsewhere); build/ketu-rewrite shows what a statement becomes
ok: connected, and disconnected again
== WWW_ORIGEN ODBC, MERKO_ refused: exit 1
warning: WWW_ORIGEN ODBC without a MERKO_ mapping: statements that name a MERKO_ table are rewritten in the AS/400 dialect (TOP n becomes FETCH FIRST n ROWS only, IDENTI becomes RRN(table), + between strings ||, MERKO_ is dropped); set MERKO_ to the prefix the tables have here (main. on SQLite, the schema and a dot elsewhere); build/ketu-rewrite shows what a statement becomes
warning: MERKO_ 'MERKO_X' is refused, statements keep MERKO_: minit_ketu. MERKO_ rechazado: (MERKO_X) contiene su propio patron
ok: connected, and disconnected again
== WWW_ORIGEN ODBC_DB2, MERKO_ unset: exit 0
ok: connected, and disconnected again
== login and slot settings: exit 1
warning: line 3: WWW_ENCRIP_PASS has no effect here: it is read from the session's INI file (config/daxbase.ini, or the one DAXINI/DAXPERFIL name)
shown: line 4 'WWW_PASSWD'... = 'xxxxx'
warning: line 4 (WWW_PASSWD): '=' does not separate name and value: the name is columns 1-18 and the value starts at column 19
warning: KETU_SLOT_IDLE_SECONDS 'soon' is not a positive number of seconds: slots are never taken back
ok: connected, and disconnected again
== status page clients: exit 2
error: KETU_STATUS_ALLOW holds '127.0.0.1/33', which is not a network (address/bits): the status page refuses every client
ok: connected, and disconnected again
== good on PostgreSQL: exit 0
ok: connected, and disconnected again
== per cursor on PostgreSQL: exit 0
ok: connected, and disconnected again
== wrong password on PostgreSQL: exit 2
warning: %s/config/entorno.ini cannot be read: start-up goes on with the server's environment and the trace level stays 1 (full trace), so every page writes traces under tmp/
warning: trace level 1 (WWW_TEST '0'): full trace; every call writes under tmp/; use 0 in production
error: the connection failed: [08001] %sFATAL:  password authentication failed for user "ketu"%s; every worker ends at start-up
== SQL Server by default, no WWW_NOMBREBD: exit 2
warning: WWW_TIPOBD is not set: the product is SQLSERVER (1), which logs in at start-up
error: WWW_NOMBREBD is empty while the product is SQL Server (WWW_TIPOBD unset): every PHP process that loads the module ends at start-up with exit status 1 ("abrir_bd_sql. Definir correctamente SERVIDOR, NOMBREBD. Reboot iis."); set WWW_NOMBREBD to the database, or WWW_TIPOBD to the product the site uses
warning: WWW_SERVIDOR is empty: dbopen is given no server name, so FreeTDS falls back on its own default; name the server or host:port
ok: login 'sa' (WWW_USERBD unset: the default), no password
note: no trial connection: without WWW_NOMBREBD start-up ends before it connects
== good on SQL Server: exit 0
ok: server '127.0.0.1:PORT' (WWW_SERVIDOR): host:port, taken as it is
ok: login 'ketu' (WWW_USERBD), password from WWW_PASSWD
ok: connected as 'ketu' on '127.0.0.1:PORT', "use ketudb" answered, and disconnected again
== SQL Server by name, both passwords, development mode: exit 1
ok: server 'merko' (WWW_SERVIDOR): a name FreeTDS looks up as [merko] in CONF (FREETDSCONF), else takes as an address or host name on its default port
ok: login 'ketu' (WWW_USERBD), password from WWW_PASSWDE (unscrambled)
note: WWW_PASSWDE and WWW_PASSWD are both set: WWW_PASSWDE is used
warning: WWW_DESARROLLO 1: every server message is also printed into the page, with the statement that caused it; leave it unset in production
ok: connected as 'ketu' on 'merko', "use ketudb" answered, and disconnected again
== wrong password on SQL Server: exit 2
ok: server '127.0.0.1:PORT' (WWW_SERVIDOR): host:port, taken as it is
ok: login 'ketu' (WWW_USERBD), password from WWW_PASSWD
error: the login as 'ketu' on '127.0.0.1:PORT' failed: Login failed for user 'ketu'. General SQL Server error: Check messages from the SQL Server Adaptive Server connection failed (127.0.0.1); every worker ends at start-up
== unknown database on SQL Server: exit 2
ok: server '127.0.0.1:PORT' (WWW_SERVIDOR): host:port, taken as it is
ok: login 'ketu' (WWW_USERBD), password from WWW_PASSWD
error: logged in as 'ketu' on '127.0.0.1:PORT', but "use nada" failed; FreeTDS says: Database 'nada' does not exist. Make sure that the name is entered correctly. General SQL Server error: Check messages from the SQL Server: start-up goes on, and every cursor's statements run in the login's default database
== SQL Server down: exit 2
ok: server '127.0.0.1:1' (WWW_SERVIDOR): host:port, taken as it is
ok: login 'ketu' (WWW_USERBD), password from WWW_PASSWD
error: the login as 'ketu' on '127.0.0.1:1' failed: Unable to connect: Adaptive Server is unavailable or does not exist (127.0.0.1); every worker ends at start-up
== AS/400 link on the stand-in: exit 0
ok: byte shift 0x2C for compressed frames (KETU_LINK_SHIFT)
ok: a reply not there within 30 s closes the link (KETU_LINK_TIMEOUT)
ok: the AS/400 listener at 127.0.0.1:LINKPORT accepts connections (connected and closed; no frame exchanged)
== AS/400 link, unreadable values, listener down, too many slots: exit 2
warning: 400 session slots (WWW_GLOBAL), but the link serves slots 1 to 79: statements of sessions in later slots answer -9998 "Sesion (N) fuera del enlace con el ISERIES"; set WWW_GLOBAL to 79 or less
warning: KETU_LINK_SHIFT '0x1ff' is not a byte (0-255, decimal or 0x..): the built-in shift 0x2B is used
warning: KETU_LINK_TIMEOUT '5s' is not a whole number of seconds from 1 to 86400: a reply not there within 5 s closes the link
warning: WWW_BUFSIZE '4k' is not a number: the listener is asked for batches of 4 bytes
error: the AS/400 listener at 127.0.0.1:1 cannot be reached (Connection refused): statements over the link fail until it answers
== AS/400 link as second product, no server: exit 2
ok: second product: the AS/400 link (WWW_TIPOBD1); statements that name a MERKO_ table are rewritten in its dialect and sent over it
error: WWW_SERVAS is empty: no session can open its link to the AS/400, so no statement over it runs
ok: byte shift 0x2B for compressed frames (KETU_LINK_SHIFT unset: the built-in value)
ok: connected, and disconnected again
== AS/400 link with SQL Server second, wrong password: exit 2
ok: server '127.0.0.1:PORT' (WWW_SERVIDOR): host:port, taken as it is
ok: login 'ketu' (WWW_USERBD), password from WWW_PASSWD
ok: byte shift 0x2B for compressed frames (KETU_LINK_SHIFT unset: the built-in value)
ok: the AS/400 listener at 127.0.0.1:LINKPORT accepts connections (connected and closed; no frame exchanged)
error: the login as 'ketu' on '127.0.0.1:PORT' failed: Login failed for user 'ketu'. General SQL Server error: Check messages from the SQL Server Adaptive Server connection failed (127.0.0.1); every worker ends at start-up
== Oracle without WWW_TNS or user, development mode: exit 2
error: WWW_TNS is empty while the product is Oracle: the logon names no data source, so every worker ends at start-up ("Abrir_bd. Conexion ORACLE incorrecta."); set it to the data source of the Oracle ODBC driver, or to a whole connection string
warning: WWW_NOMBREBD is empty: the logon gives the driver no user (UID=)
warning: WWW_DESARROLLO 1: every failed Oracle call is printed into the page with its statement; development only
error: the logon with 'DSN=;UID=;PWD=xxxxx;' failed (rc -1): IM002 [unixODBC][Driver Manager]Data source name not found and no default driver specified; every worker ends at start-up
== Oracle on PostgreSQL: exit 0
ok: user 'ketu' (WWW_NOMBREBD), password from WWW_PASSWD
note: every cursor opening also sends 'SET search_path TO public' (WWW_ORA_NLS)
ok: logged on with 'Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx;', and logged off again
ok: the database is not Oracle's: cursors send none of Oracle's alter session statements (WWW_ORA_NLS only)
ok: fetches on the logon run at once from several threads (psqlODBC, or KETU_ODBC_SERIALIZE 0)
== Oracle, wrong password: exit 2
ok: user 'ketu' (WWW_NOMBREBD), password from WWW_PASSWD
error: the logon with 'Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=%d;Database=DB;UID=ketu;PWD=xxxxx;' failed (rc %i): %spassword authentication failed for user "ketu"%s; every worker ends at start-up
== usage
exit 64
--root and --no-connect: exit 0, skipped
