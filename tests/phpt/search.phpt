--TEST--
Listing search: both formats, pages, highlighting, options, several listings, the trace and awkward input
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
$dir = "$root/listados";
mkdir($dir);
// A plain report of two pages (a form feed), then 70 lines without one.
$ventas = "VENTAS POR CLIENTE                      HOJA 1\n"
        . "Bodegas Ruiz      Logroño   1.200,00\n"
        . "Peña & Hijos      Madrid      310,50\n"
        . "\fVENTAS POR CLIENTE                      HOJA 2\n"
        . "Ultramarinos Sol  MADRID    9.999,99\n";
for ($i = 1; $i <= 70; $i++) $ventas .= sprintf("linea %02d%s\n", $i, $i == 70 ? " madrid" : "");
file_put_contents("$dir/ventas.txt", $ventas);
// A communication listing: its lines lose their first character and are cut after 125.
$com = "\f%%COMUNICADO MADRID\n";
$com .= "1Envio a MADRID confirmado\n";
$com .= "2" . str_repeat("-", 130) . "MADRID\n";
$com .= "3MADRID y MADRID otra vez MADRID\n";
file_put_contents("$dir/com.txt", $com);
file_put_contents("$dir/vacio.txt", "");
file_put_contents("$dir/largo.txt", str_repeat("z", 1500) . " MADRID\n");

$r = ketu_php($root, <<<PHP
\$s = daxdb_sesion();
\$out = "$root/tmp/busqueda.html";
var_dump(daxdb_search_close(\$s));                       // nothing open: "0"
daxdb_search_file(\$s, "$dir/ventas.txt", "MADRID", "0", "S", "0", "1");  // no output open
var_dump(daxdb_search_ini(\$s, \$out));
var_dump(daxdb_search_file(\$s, "$dir/ventas.txt", "MADRID", "7", "S", "0", "1"));
daxdb_search_file(\$s, "$dir/ventas.txt", "madrid", "0", "N", "1", "1");
daxdb_search_file(\$s, str_replace("/", "\\\\", "$dir/com.txt"), "MADRID", "0", "S", "0", "1");
daxdb_search_file(\$s, "$dir/ventas.txt", "Peña*310", "0", "S", "0", "0");
daxdb_search_file(\$s, "$dir/ventas.txt", "310*Peña", "0", "S", "0", "0");
foreach (["$dir", "$dir/no-existe.txt", "$dir/vacio.txt"] as \$bad)
    daxdb_search_file(\$s, \$bad, "MADRID", "0", "S", "0", "1");
daxdb_search_file(\$s, "$dir/largo.txt", "MADRID", "0", "S", "1", "0");
daxdb_search_file(\$s, "$dir/ventas.txt", str_repeat("M", 100000), "0", "S", "0", "1");
var_dump(daxdb_search_close(\$s));
echo file_get_contents(\$out);
var_dump(daxdb_search_close(\$s));
var_dump(daxdb_search_ini(str_repeat("1", 11), \$out), daxdb_search_file(str_repeat("1", 11), "", "", "", "", "", ""),
         daxdb_search_close(str_repeat("1", 11)));
daxdb_end(\$s);
PHP);
echo $r['out'], $r['err'];
$log = ketu_tmp($root, 'f1.log');
foreach (['daxdb_search_ini. docu=[', 'daxdb_search_ini. Sale errno=0  abierto=(1)', 'daxdb_search_file. Genera saux=[Peña*310]  pdest=[*310]',
          "comunicado=1\n", 'previo=7 mayus=S forma=[0] pagina=[1]', 'daxdb_search_file. ivbusca=2 encontrado=1',
          "daxdb_search_file. pendi=1", 'daxdb_search_close. Retorna=[8]', 'errno=21', 'errno=2'] as $want) {
    echo str_contains($log, $want) ? "trace has: $want\n" : "trace lacks: $want\n";
}
ketu_rm($root);
?>
--EXPECTF--
string(1) "0"
NULL
NULL
string(1) "8"
2~Ultramarinos&nbsp;Sol&nbsp;&nbsp;<span class=oscuro>MADRID</span>&nbsp;&nbsp;&nbsp;&nbsp;9.999,99
1~PEñA & HIJOS      MADRID      310,50
2~ULTRAMARINOS SOL  MADRID    9.999,99
3~LINEA 70 MADRID
1~Envio&nbsp;a&nbsp;<span class=oscuro>MADRID</span>&nbsp;confirmado
1~<span class=oscuro>MADRID</span>&nbsp;y&nbsp;<span class=oscuro>MADRID</span>&nbsp;otra&nbsp;vez&nbsp;<span class=oscuro>MADRID</span>
<span class=oscuro>Peña</span>&nbsp;&amp;&nbsp;Hijos&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;Madrid&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<span class=oscuro>310</span>,50
%rz{501}%r MADRID
string(1) "0"

Warning: Sesion pasa de la maxima longitud in %s on line %d

Warning: Sesion pasa de la maxima longitud in %s on line %d

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
bool(false)
bool(false)
trace has: daxdb_search_ini. docu=[
trace has: daxdb_search_ini. Sale errno=0  abierto=(1)
trace has: daxdb_search_file. Genera saux=[Peña*310]  pdest=[*310]
trace has: comunicado=1

trace has: previo=7 mayus=S forma=[0] pagina=[1]
trace has: daxdb_search_file. ivbusca=2 encontrado=1
trace has: daxdb_search_file. pendi=1
trace has: daxdb_search_close. Retorna=[8]
trace has: errno=21
trace has: errno=2
