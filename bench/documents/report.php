<?php
// The report of bench/documents/run from its lines: backend, MB, exact, {json of one run},
// error text. Figures are medians over the rounds; MB/s counts the document once per
// direction; RSS growth is the peak (VmHWM) over the RSS before the first call.
$by = [];
foreach (file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
    [$backend, $mb, $exact, $json, $err] = array_pad(explode("\t", $line, 5), 5, '');
    $r = json_decode($json, true, flags: JSON_THROW_ON_ERROR);
    $r['exact'] = $exact === 'true';
    $r['err'] = trim($err);
    $by["$backend\t$mb"][$r['impl']][] = $r;
}
function median(array $v): float {
    sort($v);
    $n = count($v);
    return $n ? ($n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2) : NAN;
}
foreach ($by as $key => $impls) {
    [$backend, $mb] = explode("\t", $key);
    printf("\n== %s, %d MB (%d rounds)\n", $backend, $mb, count(reset($impls)));
    printf("%-6s %11s %11s %10s %10s %12s  %s\n", 'impl', 'store MB/s', 'read MB/s', 'peak MB', 'RSS +MB',
           'byte-exact', 'ketu/impl store, read');
    $m = [];
    foreach ($impls as $impl => $runs) {
        $ok = array_filter($runs, fn($r) => empty($r['failed']));
        $store = median(array_map(fn($r) => $r['bytes'] / $r['store_s'] / 1e6, $ok));
        $read = median(array_map(fn($r) => $r['bytes'] / $r['read_s'] / 1e6, $ok));
        $m[$impl] = [$store, $read];
        $exact = count(array_filter($runs, fn($r) => $r['exact'])) . '/' . count($runs);
        printf("%-6s %11.1f %11.1f %10.1f %10.1f %12s", $impl, $store, $read,
               median(array_map(fn($r) => $r['peak_kb'] / 1024, $ok)),
               median(array_map(fn($r) => ($r['peak_kb'] - $r['base_kb']) / 1024, $ok)), $exact);
        // A ratio against a run that did not give the bytes back says nothing. The Oracle
        // way is ketu too: its ratio is its throughput over the ODBC way's.
        if (isset($m['ketu']) && $impl === 'oracle')
            echo count($ok) && $exact === count($runs) . '/' . count($runs)
                ? sprintf("  oracle/ketu %.2f, %.2f", $store / $m['ketu'][0], $read / $m['ketu'][1]) : '  -';
        elseif (isset($m['ketu']) && $impl !== 'ketu')
            echo count($ok) && $exact === count($runs) . '/' . count($runs)
                ? sprintf("  %.2f, %.2f", $m['ketu'][0] / $store, $m['ketu'][1] / $read) : '  -';
        $fails = array_unique(array_filter(array_column($runs, 'err')));
        if ($fails) printf("  (%s)", substr(implode('; ', $fails), 0, 120));
        echo "\n";
    }
}
