--TEST--
ketu-rewrite: the statement as it would be sent and its routing flags, configured as start-up configures
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$cases = [
    // [settings, config files, statement]
    [[], [], "select * from MERKO_CLI"],
    [['WWW_TIPOBD' => 'ODBC', 'MERKO_' => 'PROD.'], [], "SELECT * FROM MERKO_CLI WHERE X=MERKO_Y.A"],
    [['WWW_TIPOBD' => 'AS400'], [], "SELECT TOP 5 MERKO_ART.IDENTI, NOMBRE FROM MERKO_ART WHERE A=1"],
    [['WWW_TIPOBD' => 'AS400'], ['sqlserver.ini' => "pedidos\n"], "select * from MERKO_PEDIDOS where a=b OPTIMIZE FOR 1 ROWS"],
    [[], ['entorno.ini' => "WWW_TIPOBD        DB400\n"], "   DELETE FROM CLIENTES WHERE IDENTI = 9"],
    [['WWW_TIPOBD' => 'SQLSERVER'], ['db400.ini' => "CLIENTES\n"], "SELECT A FROM CLIENTES"],
    [['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'MYSQL'], [], "SELECT TOP 3 A FROM MERKO_T (NOLOCK) WHERE B != 1"],
    [['WWW_TIPOBD' => 'ODBC', 'MERKO_' => 'x MERKO_'], [], "select * from MERKO_T"],
];
foreach ($cases as [$env, $files, $statement]) {
    $root = ketu_root($files);
    $p = proc_open([ketu_tool('ketu-rewrite'), $statement], [1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes, null,
                   ketu_env($root, $env));
    echo stream_get_contents($pipes[1]), stream_get_contents($pipes[2]);
    $rc = proc_close($p);
    echo "rc=$rc, files written under tmp: ", count(glob("$root/tmp/*")), "\n";
    ketu_rm($root);
}
$root = ketu_root();
// From standard input; it fits as written but not once TOP becomes FETCH FIRST.
$p = proc_open([ketu_tool('ketu-rewrite')], [0 => ['pipe', 'r'], 1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes,
               null, ketu_env($root, ['WWW_TIPOBD' => 'AS400']));
$statement = "SELECT TOP 3 A FROM T WHERE B = '";
fwrite($pipes[0], $statement . str_repeat('z', 29990 - strlen($statement) - 1) . "'\n");
fclose($pipes[0]);
echo "[", stream_get_contents($pipes[1]), "] ", stream_get_contents($pipes[2]), "rc=", proc_close($p), "\n";
ketu_rm($root);
?>
--EXPECT--
select * from MERKO_CLI
con_prefijo=0 hacer_as=0 hacer_sql=0 top=0
rc=0, files written under tmp: 0
SELECT * FROM PROD.CLI WHERE X=PROD.Y.A
con_prefijo=0 hacer_as=0 hacer_sql=0 top=0
rc=0, files written under tmp: 0
SELECT RRN(ART) as IDENTI, NOMBRE FROM ART WHERE A=1 FETCH FIRST 5 ROWS only
con_prefijo=0 hacer_as=1 hacer_sql=0 top=5
rc=0, files written under tmp: 0
select * from PEDIDOS where a=b 
con_prefijo=0 hacer_as=0 hacer_sql=1 top=0
rc=0, files written under tmp: 0
DELETE FROM CLIENTES WHERE RRN(CLIENTES) = 9
con_prefijo=0 hacer_as=0 hacer_sql=0 top=0
rc=0, files written under tmp: 0
SELECT A FROM CLIENTES
con_prefijo=0 hacer_as=1 hacer_sql=0 top=0
rc=0, files written under tmp: 0
SELECT A FROM T  WHERE B <> 1 FETCH FIRST 3 ROWS only
con_prefijo=0 hacer_as=1 hacer_sql=0 top=3
rc=0, files written under tmp: 0
select * from MERKO_T
con_prefijo=0 hacer_as=0 hacer_sql=0 top=0
rc=0, files written under tmp: 0
[] ketu-rewrite: Sentencia demasiado larga al reescribirla (maximo 29999 caracteres)
rc=2
