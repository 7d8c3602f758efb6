--TEST--
Settings a page can choose: DAXINI names only a file of config/, the database of "use" goes as a quoted identifier (SQL Server, and ODBC with SQL Server behind), and WWW_DESARROLLO holds from the page's next error on
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\n", true, true);

echo "--- DAXINI\n";
$root = ketu_root(['daxbase.ini' => "COLOR             azul\n", 'otro.ini' => "COLOR             verde\n"]);
file_put_contents("$root/evil.ini", "COLOR             rojo\n");
mkdir("$root/config/sub");
file_put_contents("$root/config/sub/otro.ini", "COLOR             rojo\n");
$r = ketu_php($root, <<<'PHP'
foreach (['otro', '../evil', 'sub/otro', '..', getenv('WWW_ROOT') . '/evil', 'sub\\otro'] as $name) {
    $s = daxdb_sesion();
    daxdb_informa($s, "DAXINI", $name, "");
    ob_start();
    daxdb_exec($s, "0", "select a from t");
    $page = ob_get_clean();
    printf("%-12s COLOR=[%s] %s\n", json_encode(str_replace(getenv('WWW_ROOT'), 'ROOT', $name)),
           daxdb_valor($s, "COLOR"), trim(strip_tags($page)));
    daxdb_end($s);
}
PHP, $backends['sqlite']['env']);
echo $r['out'], "rc=", $r['rc'], "\n";
echo "for the operator: ", substr_count($r['err'], 'DAXINI no valido'), " lines\n";
ketu_rm($root);

echo "--- the database of \"use\"\n";
foreach (['sqlserver', 'sqlite'] as $name) {
    if (!isset($backends[$name])) continue;
    foreach (['ketudb; DELETE FROM t', 'ket]udb'] as $db) {
        $root = ketu_root(['daxbase.ini' => str_pad('WWW_NOMBREBD', 18) . "$db\n"]);
        $env = $backends[$name]['env'] + ['WWW_TEST' => '1'];
        if ($name === 'sqlite') $env['WWW_ORIGEN'] = 'SQLSERVER';
        $r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select count(*) AS n from t");
daxdb_fetch($c, $row);
echo "rows of t: ", trim($row['n'] ?? '?'), "\n";
PHP, $env);
        // The session statement's trace line: "... rc=N [<statement>]".
        preg_match('/ \[(use [^\n]*)\]$/m', $r['out'] . ketu_tmp($root, 'f1.log') . ketu_trace($root), $m);
        preg_match('/^rows of t: .*$/m', $r['out'], $rows);
        echo "$name ", json_encode($db), ": ", $rows[0] ?? 'NO ROWS', ", sent: ", $m[1] ?? 'NOTHING', "\n";
        ketu_rm($root);
    }
}

echo "--- WWW_DESARROLLO at each use\n";
foreach (['sqlserver', 'oracle-sqlite', 'oracle-postgresql'] as $name) {
    if (!isset($backends[$name])) continue;
    $root = ketu_root();
    $r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
$shown = function () use ($s) {
    ob_start();
    daxdb_exec($s, "0", "select nothing from no_such_table");
    $page = ob_get_clean();
    return str_contains($page, 'no_such_table') ? 'shown' : 'not shown';
};
echo "unset: ", $shown(), "; ";
daxdb_putenv("WWW_DESARROLLO", "1");
echo "1: ", $shown(), "; ";
daxdb_putenv("WWW_DESARROLLO", "0");
echo "0: ", $shown(), "\n";
PHP, $backends[$name]['env']);
    echo "$name: ", $r['out'];
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECT--
--- DAXINI
"otro"       COLOR=[verde] 
"..\/evil"   COLOR=[] cargar_entorno. DAXINI no valido: debe ser un nombre de fichero de config, sin '/', '\' ni '..'. No se carga ningun fichero.
"sub\/otro"  COLOR=[] cargar_entorno. DAXINI no valido: debe ser un nombre de fichero de config, sin '/', '\' ni '..'. No se carga ningun fichero.
".."         COLOR=[] cargar_entorno. DAXINI no valido: debe ser un nombre de fichero de config, sin '/', '\' ni '..'. No se carga ningun fichero.
"ROOT\/evil" COLOR=[] cargar_entorno. DAXINI no valido: debe ser un nombre de fichero de config, sin '/', '\' ni '..'. No se carga ningun fichero.
"sub\\otro"  COLOR=[] cargar_entorno. DAXINI no valido: debe ser un nombre de fichero de config, sin '/', '\' ni '..'. No se carga ningun fichero.
rc=0
for the operator: 5 lines
--- the database of "use"
sqlserver "ketudb; DELETE FROM t": rows of t: 2, sent: use [ketudb; DELETE FROM t]
sqlserver "ket]udb": rows of t: 2, sent: use [ket]]udb]
sqlite "ketudb; DELETE FROM t": rows of t: 2, sent: use [ketudb; DELETE FROM t]
sqlite "ket]udb": rows of t: 2, sent: use [ket]]udb]
--- WWW_DESARROLLO at each use
sqlserver: unset: not shown; 1: shown; 0: not shown
oracle-sqlite: unset: not shown; 1: shown; 0: not shown
oracle-postgresql: unset: not shown; 1: shown; 0: not shown
