--TEST--
Abandoned slots: kept until the process ends by default; with KETU_SLOT_IDLE_SECONDS an idle one is taken back, its cursors released, with an asigna.txt line
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\n");
$dsn = $backends['sqlite']['dsn'];

// One server process, requests one after another: a page that dies keeps its slot.
function serve(string $root, array $env): array {
    $probe = stream_socket_server('tcp://127.0.0.1:0');
    $port = (int) substr(strrchr(stream_socket_get_name($probe, false), ':'), 1);
    fclose($probe);
    mkdir("$root/docroot");
    file_put_contents("$root/docroot/dies.php", '<?php $s = daxdb_sesion(); $c = daxdb_exec($s, "0", "select a from t");
file_put_contents(__DIR__ . "/cursor", $c); echo "claimed $s cursor $c"; exit;');
    file_put_contents("$root/docroot/next.php", '<?php $s = daxdb_sesion();
echo "claimed $s, old cursor fetch=[", daxdb_fetch(file_get_contents(__DIR__ . "/cursor"), $row), "]";');
    $cmd = [PHP_BINARY, '-n', '-d', 'extension=' . ketu_so(), '-S', "127.0.0.1:$port", '-t', "$root/docroot"];
    $proc = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['file', '/dev/null', 'w'], 2 => ['file', '/dev/null', 'w']],
                      $pipes, null, ketu_env($root, $env));
    for ($i = 0; $i < 100 && !@fsockopen('127.0.0.1', $port); ++$i) usleep(50000);
    return [$proc, "http://127.0.0.1:$port"];
}

// The setting's name is longer than entorno.ini's name columns: it comes from the
// server's environment.
foreach (['not set' => [], 'KETU_SLOT_IDLE_SECONDS 1' => ['KETU_SLOT_IDLE_SECONDS' => '1']] as $name => $env) {
    echo "--- $name\n";
    $root = ketu_root();
    [$proc, $url] = serve($root, ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $dsn, 'WWW_GLOBAL' => '1'] + $env);
    // One browser: its session is its own, and it brings its cookie back.
    $jar = [];
    echo ketu_browser_get("$url/dies.php", $jar), "\n";
    echo ketu_browser_get("$url/next.php", $jar), "\n";  // used a moment ago: not idle yet
    sleep(2);
    echo ketu_browser_get("$url/next.php", $jar), "\n";
    // Stopped outright: what the test reads is on disk by now, and a PHP running with the
    // ThreadSanitizer runtime preloaded no longer acts on SIGTERM once it has served a page.
    proc_terminate($proc, 9);
    proc_close($proc);
    preg_match_all('/^(obtener_general\. Recupera.*|Error \. Todas.*)$/m', ketu_tmp($root, 'asigna.txt'), $m);
    echo implode("\n", $m[0]), "\n";
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECTF--
--- not set
claimed 1 cursor 1
claimed -1, old cursor fetch=[]
claimed -1, old cursor fetch=[10]
Error . Todas ocupadas 2 veces  .......................
Error . Todas ocupadas 2 veces  .......................
--- KETU_SLOT_IDLE_SECONDS 1
claimed 1 cursor 1
claimed -1, old cursor fetch=[]
claimed 1, old cursor fetch=[daxdb_fetch. Cursor2 (1) no corresponde al proceso (0)
12]
Error . Todas ocupadas 2 veces  .......................
obtener_general. Recupera sesion inactiva igene=1 ugene=1 sin llamadas (%d s) KETU_SLOT_IDLE_SECONDS=1
