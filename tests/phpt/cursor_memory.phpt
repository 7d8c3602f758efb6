--TEST--
Released cursors give their memory back, whatever the malloc settings: 399 cursors held and released three times, and 20,000 openings with a session ended every 100
--SKIPIF--
<?php
require __DIR__ . '/skipif.inc';
// The sanitizer's allocator and shadow memory have a resident size of their own.
if (str_contains((string)getenv('LD_PRELOAD'), 'asan')) die('skip resident size under AddressSanitizer');
?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer, b varchar(10));\nINSERT INTO t VALUES (1, 'uno'), (2, 'dos');\n");
// The bounds are generous (the benchmark's targets are 64 MB): a cursor that keeps or
// writes its whole 6 MB area shows as gigabytes here.
$page = <<<'PHP'
function rss_mb() {
    preg_match('/^VmRSS:\s+(\d+) kB/m', file_get_contents('/proc/self/status'), $m);
    return $m[1] / 1024;
}
function open_one($s) {
    $c = daxdb_exec($s, "0", "select a, b from t");
    if ($GLOBALS['daxrc'] !== 0 || daxdb_fetch($c, $row) !== '' || $row['b'] !== 'uno') exit("bad cursor $c\n");
    return $c;
}
$start = rss_mb();
if (getenv('LOOP') === 'held') {
    for ($round = 0; $round < 3; ++$round) {
        $s = daxdb_sesion();
        $held = [];
        for ($i = 0; $i < 399; ++$i) $held[open_one($s)] = true;
        if (count($held) !== 399 || daxdb_exec($s, "0", "select 1") !== "0") exit("expected 399 cursors, then none\n");
        daxdb_end($s);
    }
    $what = '399 x 3 held and released';
} else {
    $s = daxdb_sesion();
    for ($i = 1; $i <= 20000; ++$i) {
        open_one($s);
        if ($i % 100 === 0) {
            daxdb_end($s);
            $s = daxdb_sesion();
        }
    }
    daxdb_end($s);
    $what = '20,000 openings';
}
$added = rss_mb() - $start;
printf("%s: %s\n", $what, $added < 256 ? 'flat' : sprintf('%.0f MB added', $added));
PHP;
// malloc's settings as a long-running server ends up with them: large blocks from the
// heap (the threshold drifts up after the first free of a large block).
// Each loop in a process of its own.
$env = ['GLIBC_TUNABLES' => 'glibc.malloc.mmap_threshold=33554432'];
foreach (['held', 'openings'] as $loop) {
    ketu_each_backend(['sqlite' => $backends['sqlite']], $page, [], $env + ['LOOP' => $loop]);
}
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
No existen cursores diponibles.<br>No existen cursores diponibles.<br>No existen cursores diponibles.<br>399 x 3 held and released: flat
== sqlite
20,000 openings: flat
