--TEST--
AS/400 link: a fixed port per slot or one asked of the listener, each slot on its own link, the listener down or full, bad settings, slots past the link's tables, the link closed at the session's end
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$fixture = "CREATE TABLE t (identi INTEGER PRIMARY KEY, nombre TEXT);\n"
         . "INSERT INTO t VALUES (1, 'uno'), (2, 'dos'), (3, 'tres');\n";
// Seven sessions: where each one's link came in, and statements of two of them
// interleaved on their own links.
$slots = <<<'PHP'
$base = (int)getenv('WWW_SERVPORT');
$s = [];
for ($i = 1; $i <= 7; $i++) $s[$i] = daxdb_sesion();
$where = [];
foreach ([1, 2, 7] as $i) {
    $ping = daxdb_ping($s[$i]);
    daxdb_cmd($s[$i], "PORT");
    $where[] = "slot $i ping=$ping port=base+" . ((int)$daxtxt - $base);
}
echo implode(', ', $where), "\n";
$a = daxdb_exec($s[1], "0", "SELECT nombre FROM MERKO_T ORDER BY identi");
$b = daxdb_exec($s[2], "0", "SELECT nombre FROM MERKO_T ORDER BY identi DESC");
$got = [];
while (daxdb_fetch($a, $ra) === "" && daxdb_fetch($b, $rb) === "") $got[] = "$ra[NOMBRE]/$rb[NOMBRE]";
echo implode(' ', $got), "\n";
daxdb_end($s[1]);
PHP;
$st = as400_start($fixture, ['ports' => 8, 'batch' => 1]);
$r = as400_page($st, $slots);
echo "fixed: ", $r['out'];
echo str_contains($r['session'], "liberar. cierra conexion iserie (1)") ? "released\n" : "not released\n";
$r = as400_page($st, $slots, ['WWW_MULTIAS' => '1']);
echo "asked: ", $r['out'];
as400_stop($st);
$st = as400_start($fixture, ['ports' => 3, 'fault' => 'port-split']);
$r = as400_page($st, $slots, ['WWW_MULTIAS' => '1', 'WWW_EBCDIC' => '1']);
echo "asked, reply split: ", $r['out'];
as400_stop($st);

$ping = '$s = daxdb_sesion(); $t = microtime(true); echo daxdb_ping($s), " ", round(microtime(true) - $t), "s "; daxdb_exec($s, "0", "SELECT 1 FROM MERKO_T"); echo $daxrc, "\n";';
$st = as400_start($fixture, ['ports' => 2, 'full' => true]);
$r = as400_page($st, $ping, ['WWW_MULTIAS' => '1']);
echo "full: ", $r['out'], substr_count($r['session'], "Superado el numero maximo de sesiones definidas"), " refusals\n";
as400_stop($st);
// A port nobody listens on: the stand-in's block is given back first.
$st = as400_start($fixture, ['ports' => 1]);
$down = $st;
as400_stop($st);
foreach ([['down', ['WWW_SERVPORT' => (string)$down['port']]], ['port out of range', ['WWW_SERVPORT' => '70000']],
          ['no port', ['WWW_SERVPORT' => '']], ['unknown host', ['WWW_SERVAS' => 'nohost.invalid']],
          ['no host', ['WWW_SERVAS' => '']]] as [$name, $env]) {
    $r = as400_page($down, $ping, $env);
    preg_match('/db400_abrir_bd\. ((?:sin|WWW|puerto|servidor)[^\n]*)/', $r['session'], $m);
    echo "$name: ", str_replace("\n", ' ', $r['out']), " (", preg_replace(['/\d{4,5}/', '/(no encontrado).*/'], ['N', '$1'], $m[1] ?? '?'), ")\n";
}
// The link's tables end at slot 79.
$st = as400_start($fixture, ['ports' => 2]);
$r = as400_page($st, 'for ($i = 1; $i <= 80; $i++) $s = daxdb_sesion(); echo daxdb_ping($s), "\n";'
                  . ' $c = daxdb_exec($s, "0", "SELECT 1 FROM MERKO_T"); echo "$daxrc $daxtxt\n";'
                  . ' $daxrc = 0; echo daxdb_graba_grafico($s, "T", "X", "1", __FILE__, ""), " $daxrc $daxtxt\n";'
                  . ' $daxrc = 0; echo daxdb_lee_grafico($s, "T", "X", "1", getenv("WWW_ROOT") . "/tmp/o.bin", ""), " $daxrc $daxtxt\n";',
                ['WWW_GLOBAL' => '100']);
echo "slot 80: ", $r['out'];
as400_stop($st);
// Without the AS/400, nothing is sent.
$r = as400_page($down, '$s = daxdb_sesion(); var_dump(daxdb_ping($s), daxdb_cmd($s, "x"), daxdb_cls($s, "x"));',
                ['WWW_TIPOBD' => 'MYSQL']);
echo "not in use: ", str_replace("\n", ' ', $r['out']), "\n";
?>
--EXPECT--
fixed: slot 1 ping=0 port=base+0, slot 2 ping=0 port=base+1, slot 7 ping=0 port=base+6
uno/tres dos/dos tres/uno
released
asked: slot 1 ping=0 port=base+1, slot 2 ping=0 port=base+2, slot 7 ping=0 port=base+3
uno/tres dos/dos tres/uno
asked, reply split: slot 1 ping=0 port=base+1, slot 2 ping=0 port=base+2, slot 7 ping=0 port=base+1
uno/tres dos/dos tres/uno
full: 
<BR>
<BR>
En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, reintentelo mas tarde.<br>
1 2s -9998
25 refusals
down:  <BR> <BR> En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, reintentelo mas tarde.<br> 1 2s -9998  (sin conexion a 127.0.0.1:N (Connection refused))
port out of range:  <BR> <BR> En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, reintentelo mas tarde.<br> 1 2s -9998  (WWW_SERVPORT fuera de rango (N))
no port:  <BR> <BR> En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, reintentelo mas tarde.<br> 1 2s -9998  (WWW_SERVPORT fuera de rango (0))
unknown host:  <BR> <BR> En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, reintentelo mas tarde.<br> 1 2s -9998  (servidor nohost.invalid no encontrado)
no host:  <BR> <BR> En estos momentos no se dispone de una conexion con el ISERIES<BR>Por favor, reintentelo mas tarde.<br> 1 2s -9998  (WWW_SERVAS no tiene valor)
slot 80: daxdb_ping - sesion (80) fuera del enlace con el ISERIES (sesiones 1 a 79)<br>1
-9998 Sesion (80) fuera del enlace con el ISERIES (sesiones 1 a 79)
1 -9998 Sesion (80) fuera del enlace con el ISERIES (sesiones 1 a 79)
1 -9998 Sesion (80) fuera del enlace con el ISERIES (sesiones 1 a 79)
not in use: string(1) "0" string(0) "" string(0) ""