--TEST--
Oracle layer: the database server restarts between pages of one worker: the statement that meets the lost connection gets the error, the next ones log on again; documents too
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_CLUSTER')) die('skip no PostgreSQL'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// A cluster of this test's own: restarting the shared one would cut the other tests' work.
$cluster = getenv('KETU_PG_CLUSTER');
$dir = sys_get_temp_dir() . '/ketu-pg-restart-' . bin2hex(random_bytes(4));
$probe = stream_socket_server('tcp://127.0.0.1:0');
$port = (int)substr(strrchr(stream_socket_get_name($probe, false), ':'), 1);
fclose($probe);
$pg = function (string ...$args) use ($cluster) {
    [$rc, $out] = ketu_sh(implode(' ', array_map('escapeshellarg', [$cluster, ...$args])));
    if ($rc !== 0) throw new RuntimeException("cluster @args: $out");
    return $out;
};
$pg('start', $dir, (string)$port);
$psql = fn(string $sql) => trim($pg('psql', $dir, (string)$port, 'ketu', '-c', $sql));
$psql("SET ROLE ketu; CREATE TABLE t (a integer); INSERT INTO t VALUES (1);
       CREATE TABLE docs (ROWID varchar(18), A varchar(10), DOC bytea); INSERT INTO docs VALUES ('1', '1', NULL);");
$root = ketu_root();
$env = ['WWW_TIPOBD' => 'ORACLE', 'WWW_NOMBREBD' => 'ketu', 'WWW_PASSWD' => 'ketu-secret',
        'WWW_TNS' => "Driver=PostgreSQL ANSI;Server=127.0.0.1;Port=$port;Database=ketu"];
// One worker; each line on its standard input is a page.
$worker = ketu_start($root, <<<'PHP'
$dir = getenv('WWW_ROOT');
file_put_contents("$dir/in", "documento");
$pages = [
    function () use ($dir) {
        global $daxrc, $daxtxt;
        $s = daxdb_sesion();
        $c = daxdb_exec($s, "0", "select cast(count(*) as integer) as n from t");
        daxdb_fetch($c, $row);
        echo "page 1: rc=$daxrc n=", $row['n'], " store=", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'A'), "\n";
        daxdb_end($s);
    },
    function () {
        global $daxrc, $daxtxt;
        $s = daxdb_sesion();
        $c = daxdb_exec($s, "0", "select cast(count(*) as integer) as n from t");
        echo "page 2: first statement rc_nonzero=", json_encode($daxrc !== 0), " txt_nonempty=", json_encode(trim($daxtxt) !== ''), "\n";
        $c = daxdb_exec($s, $c, "insert into t values (2)");
        echo "page 2: insert rc=$daxrc\n";
        $c = daxdb_exec($s, $c, "select cast(count(*) as integer) as n from t");
        daxdb_fetch($c, $row);
        echo "page 2: select rc=$daxrc n=", $row['n'], "\n";
        daxdb_end($s);
    },
    function () use ($dir) {
        global $daxrc, $daxtxt;
        $s = daxdb_sesion();
        $first = daxdb_lee_grafico($s, 'docs', 'DOC', '1', "$dir/out", 'A');
        $again = daxdb_lee_grafico($s, 'docs', 'DOC', '1', "$dir/out", 'A');
        echo "page 3: reads $first $again ", file_get_contents("$dir/out"), "\n";
        // The first read's look at the column's type met the logon's loss: the
        // statement below already runs on a logon made again.
        $c = daxdb_exec($s, "0", "select cast(count(*) as integer) as n from t");
        echo "page 3: first statement rc_nonzero=", json_encode($daxrc !== 0), "\n";
        $c = daxdb_exec($s, $c, "select cast(count(*) as integer) as n from t");
        daxdb_fetch($c, $row);
        echo "page 3: select rc=$daxrc n=", $row['n'], "\n";
        daxdb_end($s);
    },
];
foreach ($pages as $page) {
    if (fgets(STDIN) === false) break;
    $page();
}
PHP, $env, true);
[$proc, $pipes] = $worker;
fwrite($pipes[0], "\n");
echo fgets($pipes[1]);
$pg('stop', $dir);
$pg('start', $dir, (string)$port);
fwrite($pipes[0], "\n");
echo fgets($pipes[1]), fgets($pipes[1]), fgets($pipes[1]);
$pg('stop', $dir);
$pg('start', $dir, (string)$port);
fwrite($pipes[0], "\n");
$r = ketu_finish($worker);
echo $r['out'], $r['err'], "worker exit: ", $r['rc'], "\n";
echo "rows: ", $psql("SELECT count(*) FROM t"), "\n";
$pg('stop', $dir);
ketu_sh('rm -rf ' . escapeshellarg($dir));
ketu_rm($root);
?>
--EXPECT--
page 1: rc=0 n=1 store=0
page 2: first statement rc_nonzero=true txt_nonempty=true
page 2: insert rc=0
page 2: select rc=0 n=2
page 3: reads 1 0 documento
page 3: first statement rc_nonzero=false
page 3: select rc=0 n=2
worker exit: 0
rows: 2
