--TEST--
Sessions belong to their browser: two browsers on one server trade session and cursor numbers on every function that takes them; a visitor without the cookie counts through 10,000 numbers; nothing of another session is read or changed
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$db = ketu_sqlite_file(<<<'SQL'
CREATE TABLE t (id integer, nombre varchar(20));
INSERT INTO t VALUES (1, 'fila-1');
INSERT INTO t VALUES (2, 'fila-2');
CREATE TABLE CLIENTES (IDENTI integer, FOTO blob);
INSERT INTO CLIENTES VALUES (1, NULL);
INSERT INTO CLIENTES VALUES (2, NULL);
CREATE TABLE xw_usuarios (usuario varchar(40), password varchar(40), idioma varchar(10),
  menuinicio varchar(20), ipacceso varchar(20), tipousuario varchar(5));
INSERT INTO xw_usuarios VALUES ('ana', 'clave-ana', 'ES', 'menu', '', 'A');
INSERT INTO xw_usuarios VALUES ('pepe', 'clave-pepe', 'IN', 'menu', '', 'B');
SQL);
$root = ketu_root();
// A login makes the server's document root the module's root, as on a site.
$site = "$root/files";
mkdir($site);
foreach (glob(__DIR__ . '/binding/*.php') as $page) copy($page, "$root/" . basename($page));
file_put_contents("$site/doc-ana.bin", "documento de ana\0\xff");
file_put_contents("$site/doc-pepe.bin", "documento de pepe");
file_put_contents("$site/listado.txt", "una linea\notra linea\n");
$errors = "$root/server-errors.log";
[$server, $url] = ketu_serve($root, $root,
    ['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'ODBC', 'WWW_DSN' => "Driver=SQLite3;Database=$db"], $errors);

$ana = $pepe = $nobody = [];
[$sa, $ca] = explode(' ', ketu_browser_get("$url/open.php?u=ana&p=clave-ana&doc=1", $ana));
[$sp, $cp] = explode(' ', ketu_browser_get("$url/open.php?u=pepe&p=clave-pepe", $pepe));
echo "ana: session $sa cursor $ca, pepe: session $sp cursor $cp\n";
echo "cookies: ", implode(',', array_keys($ana)), " ", strlen($ana['ketu_client']), " hex digits, ",
    $ana['ketu_client'] !== $pepe['ketu_client'] ? 'one a browser' : 'SHARED', "\n";

function call(string $url, array &$jar, string $f, string $s, string $c, string $who, int $row = 1): array {
    $q = http_build_query(['f' => $f, 's' => $s, 'c' => $c, 'who' => $who, 'k' => $row]);
    return json_decode(ketu_browser_get("$url/call.php?$q", $jar), true) ?? ['r' => 'no answer', 'out' => '', 'row' => ''];
}

// Every function that takes a session or a cursor, with what it answers when refused.
// Ana's numbers are tried by pepe's browser and by a browser without the cookie; then
// pepe makes the same call on his own numbers, which must not look refused.
$functions = [
    'daxdb_fetch' => "'12'", 'daxdb_diccio' => "'12'", 'daxdb_exec' => 'false', 'daxdb_exec cursor' => "'0'",
    'daxdb_informa' => 'false', 'daxdb_revisa' => 'false', 'daxdb_entorno' => 'false',
    'daxdb_valor' => 'false', 'daxdb_entolocal' => 'false', 'daxdb_daxbase' => 'false',
    'daxdb_usuario' => 'false', 'daxdb_idioma' => 'false', 'daxdb_tradu' => 'false',
    'daxdb_system' => 'false', 'daxdb_search_ini' => 'false', 'daxdb_search_file' => 'false',
    'daxdb_search_close' => 'false', 'daxdb_graba_grafico' => 'false', 'daxdb_lee_grafico' => 'false',
    'daxdb_pantalla_grafico' => 'false', 'daxdb_grafico' => 'false', 'daxdb_graficot' => 'false',
    'daxdb_ping' => "'1'", 'daxdb_cmd' => 'false', 'daxdb_cls' => 'false', 'daxdb_end' => 'false',
];
foreach ($functions as $f => $refused) {
    $line = str_pad($f, 24);
    foreach (['pepe' => &$pepe, 'nobody' => &$nobody] as $who => &$jar) {
        // For daxdb_exec on a cursor, the stranger names its own session (none for nobody).
        $s = $f === 'daxdb_exec cursor' ? ($who === 'pepe' ? $sp : '') : $sa;
        $got = call($url, $jar, $f, $s, $ca, $who);
        $leak = preg_match('/ana|fila-|documento/', $got['out'] . json_encode($got['row']));
        // Without a session of its own, nobody's daxdb_exec on a cursor is refused its session.
        $expected = $f === 'daxdb_exec cursor' && $who === 'nobody' ? 'false' : $refused;
        $line .= " $who=" . ($got['r'] === $expected && !$leak ? 'refused' : "ANSWERED($got[r])" . ($leak ? '+DATA' : ''));
    }
    unset($jar);
    if ($f !== 'daxdb_exec cursor') {
        $own = call($url, $pepe, $f, $sp, $cp, 'pepe', 2);
        $line .= ' own=' . ($own['r'] !== $refused ? 'ok' : "REFUSED($own[r])");
    }
    echo $line, "\n";
}
foreach (glob("$site/{system,read,grafico,graficot}-nobody*", GLOB_BRACE) as $f) echo "a stranger's call left ", basename($f), "\n";
if (is_file("$site/system-pepe")) echo "pepe's own daxdb_system ran\n";

// Ana's session is as she left it: signed in, her cursor on its first row, her
// document, her search open.
$check = fn(string $f, string $c = '') => call($url, $ana, $f, $sa, $c ?: $ca, 'ana');
echo "ana afterwards: user ", $check('daxdb_usuario')['r'], ", first fetch row ", json_encode($check('daxdb_fetch')['row']),
    ", document ", $check('daxdb_lee_grafico')['r'], " ",
    file_get_contents("$site/read-ana.bin") === file_get_contents("$site/doc-ana.bin") ? 'intact' : 'CHANGED',
    ", search close ", $check('daxdb_search_close')['r'], "\n";

// A visitor without the cookie counts through the numbers.
echo ketu_browser_get("$url/loop.php", $nobody);
echo "ana still: ", $check('daxdb_usuario')['r'], "\n";
$counted = (int)ketu_browser_get("$url/status.php", $nobody);

// The server's error stream names the refused sessions, never a cookie.
proc_terminate($server, 9);
proc_close($server);
$log = file_get_contents($errors);
preg_match_all('/ketu: (daxdb_\w+) refused on session (\d+) \(slot \d+\): (.*)$/m', $log, $m);
$reasons = array_count_values($m[3]);
ksort($reasons);
foreach ($reasons as $why => $n) echo "refusal lines: ", $n >= 10 ? 'many' : $n, " x $why\n";
$asigna = ketu_tmp($root, 'asigna.txt');
echo "asigna.txt refusal lines: ", substr_count($asigna, ' refused on session ') === count($m[0]) ? 'as many' : 'OTHER', "\n";
echo "ketu_status counts them: ", $counted === count($m[0]) ? 'all' : "$counted of " . count($m[0]), "\n";
$cookies = [$ana['ketu_client'], $pepe['ketu_client']];
foreach (array_merge([$errors], glob("$root/tmp/*")) as $f)
    foreach ($cookies as $cookie)
        if (str_contains(file_get_contents($f), $cookie)) echo "a cookie is in ", basename($f), "\n";
ketu_rm($root);
unlink($db);
?>
--EXPECTF--
ana: session 1 cursor %d, pepe: session 2 cursor %d
cookies: ketu_client 64 hex digits, one a browser
daxdb_fetch              pepe=refused nobody=refused own=ok
daxdb_diccio             pepe=refused nobody=refused own=ok
daxdb_exec               pepe=refused nobody=refused own=ok
daxdb_exec cursor        pepe=refused nobody=refused
daxdb_informa            pepe=refused nobody=refused own=ok
daxdb_revisa             pepe=refused nobody=refused own=ok
daxdb_entorno            pepe=refused nobody=refused own=ok
daxdb_valor              pepe=refused nobody=refused own=ok
daxdb_entolocal          pepe=refused nobody=refused own=ok
daxdb_daxbase            pepe=refused nobody=refused own=ok
daxdb_usuario            pepe=refused nobody=refused own=ok
daxdb_idioma             pepe=refused nobody=refused own=ok
daxdb_tradu              pepe=refused nobody=refused own=ok
daxdb_system             pepe=refused nobody=refused own=ok
daxdb_search_ini         pepe=refused nobody=refused own=ok
daxdb_search_file        pepe=refused nobody=refused own=ok
daxdb_search_close       pepe=refused nobody=refused own=ok
daxdb_graba_grafico      pepe=refused nobody=refused own=ok
daxdb_lee_grafico        pepe=refused nobody=refused own=ok
daxdb_pantalla_grafico   pepe=refused nobody=refused own=ok
daxdb_grafico            pepe=refused nobody=refused own=ok
daxdb_graficot           pepe=refused nobody=refused own=ok
daxdb_ping               pepe=refused nobody=refused own=ok
daxdb_cmd                pepe=refused nobody=refused own=ok
daxdb_cls                pepe=refused nobody=refused own=ok
daxdb_end                pepe=refused nobody=refused own=ok
pepe's own daxdb_system ran
ana afterwards: user 'ana', first fetch row {"id":"1","nombre":"fila-1"}, document '0' intact, search close '0'
calls=40000 answered=0 leaked=no
ana still: 'ana'
refusal lines: many x the request carries no ketu_client cookie
refusal lines: many x the request's ketu_client cookie is another browser's
asigna.txt refusal lines: as many
ketu_status counts them: all
