--TEST--
Sessions belong to their browser: bad cookies, a session opened after output started, and the numbers of a server killed with SIGKILL and started again, which now name another browser's session
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$db = ketu_sqlite_file(<<<'SQL'
CREATE TABLE t (id integer, nombre varchar(20));
INSERT INTO t VALUES (1, 'fila-1');
INSERT INTO t VALUES (2, 'fila-2');
CREATE TABLE xw_usuarios (usuario varchar(40), password varchar(40), idioma varchar(10),
  menuinicio varchar(20), ipacceso varchar(20), tipousuario varchar(5));
INSERT INTO xw_usuarios VALUES ('ana', 'clave-ana', 'ES', 'menu', '', 'A');
INSERT INTO xw_usuarios VALUES ('pepe', 'clave-pepe', 'IN', 'menu', '', 'B');
SQL);
$root = ketu_root();
mkdir("$root/files");
foreach (glob(__DIR__ . '/binding/*.php') as $page) copy($page, "$root/" . basename($page));
$errors = "$root/server-errors.log";
$env = ['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'ODBC', 'WWW_DSN' => "Driver=SQLite3;Database=$db"];
[$server, $url] = ketu_serve($root, $root, $env, $errors);
$port = (int)substr(strrchr($url, ':'), 1);

function call(string $url, array &$jar, string $f, string $s, string $c = '', ?string $cookies = null): array {
    $q = http_build_query(['f' => $f, 's' => $s, 'c' => $c, 'who' => 'x']);
    return json_decode(ketu_browser_get("$url/call.php?$q", $jar, $cookies), true) ?? ['r' => 'no answer', 'out' => ''];
}

echo "--- bad cookies on ana's session\n";
$ana = [];
[$sa, $ca] = explode(' ', ketu_browser_get("$url/open.php?u=ana&p=clave-ana", $ana));
$good = $ana['ketu_client'];
$forged = substr($good, 0, 63) . ($good[63] === '0' ? '1' : '0');
$cases = [
    'forged' => "ketu_client=$forged",
    'truncated' => 'ketu_client=' . substr($good, 0, 32),
    'empty' => 'ketu_client=',
    'over-long' => 'ketu_client=' . str_repeat($good, 60),
    'non-ASCII' => 'ketu_client=' . substr($good, 0, 62) . "\xc3\xa9",
    'a second of the name' => "ketu_client=$good; ketu_client=$forged",
    'its own, twice' => "ketu_client=$good; ketu_client=$good",
];
foreach ($cases as $what => $header) {
    $jar = [];
    $user = call($url, $jar, 'daxdb_usuario', $sa, '', $header)['r'];
    $fetch = call($url, $jar, 'daxdb_fetch', '', $ca, $header)['r'];
    // Its own session: a cookie not of the module's form is replaced by a new one.
    $jar = [];
    $opened = ketu_browser_get("$url/sesion.php", $jar, $header);
    echo str_pad($what, 22), "usuario=$user fetch=$fetch",
        " new session: ", preg_match('/^-?\d+$/', $opened) ? $opened : (str_contains($opened, 'more than once') ? 'refused, the cookie twice' : $opened),
        isset($jar['ketu_client']) ? ' with a new cookie' : '', "\n";
}
echo "ana's own: ", call($url, $ana, 'daxdb_usuario', $sa)['r'], "\n";

echo "--- a session opened after output started\n";
$fresh = [];
echo ketu_browser_get("$url/late.php", $fresh);
echo isset($fresh['ketu_client']) ? "a cookie was given\n" : "no cookie given\n";
echo ketu_browser_get("$url/late.php", $ana);  // ana's browser holds its cookie already

echo "--- the server killed with SIGKILL and started again\n";
proc_terminate($server, 9);
proc_close($server);
[$server, $url] = ketu_serve($root, $root, $env, $errors, $port);
$pepe = [];
[$sp, $cp] = explode(' ', ketu_browser_get("$url/open.php?u=pepe&p=clave-pepe", $pepe));
echo "pepe now holds session $sp cursor $cp: ", $sp === $sa && $cp === $ca ? "ana's old numbers" : 'other numbers', "\n";
foreach (['daxdb_usuario' => '', 'daxdb_fetch' => $ca, 'daxdb_informa' => '', 'daxdb_end' => ''] as $f => $c) {
    $got = call($url, $ana, $f, $sa, $c);
    echo "ana's old number, $f: $got[r]", str_contains($got['out'], 'pepe') || str_contains($got['out'], 'fila') ? ' WITH DATA' : '', "\n";
}
echo "pepe's session: user ", call($url, $pepe, 'daxdb_usuario', $sp)['r'], ", first row ",
    json_encode(call($url, $pepe, 'daxdb_fetch', '', $cp)['row']), "\n";
$before = $ana['ketu_client'];
[$sa2] = explode(' ', ketu_browser_get("$url/open.php?u=ana&p=clave-ana", $ana));
echo "ana signs in again: session $sa2, user ", call($url, $ana, 'daxdb_usuario', $sa2)['r'],
    $ana['ketu_client'] === $before ? ', same cookie' : ', NEW cookie', "\n";
proc_terminate($server, 9);
proc_close($server);
preg_match_all('/refused on session \d+ \(slot \d+\): (.*)$/m', file_get_contents($errors), $m);
echo "reasons logged: ", implode(' | ', array_unique($m[1])), "\n";
ketu_rm($root);
unlink($db);
?>
--EXPECTF--
--- bad cookies on ana's session
forged                usuario=false fetch='12' new session: 2
truncated             usuario=false fetch='12' new session: 3 with a new cookie
empty                 usuario=false fetch='12' new session: 4 with a new cookie
over-long             usuario=false fetch='12' new session: 5 with a new cookie
non-ASCII             usuario=false fetch='12' new session: 6 with a new cookie
a second of the name  usuario=false fetch='12' new session: refused, the cookie twice
its own, twice        usuario=false fetch='12' new session: refused, the cookie twice
ana's own: 'ana'
--- a session opened after output started
output first
<br />
<b>Warning</b>:  daxdb_sesion: no session opened: output started at %s
string(2) "-1"
no cookie given
output first
string(1) "7"
--- the server killed with SIGKILL and started again
pepe now holds session 1 cursor %d: ana's old numbers
ana's old number, daxdb_usuario: false
ana's old number, daxdb_fetch: '12'
ana's old number, daxdb_informa: false
ana's old number, daxdb_end: false
pepe's session: user 'pepe', first row {"id":"1","nombre":"fila-1"}
ana signs in again: session 2, user 'ana', same cookie
reasons logged: the request's ketu_client cookie is another browser's | the request's ketu_client cookie is not one the module gives | the request carries the ketu_client cookie more than once
