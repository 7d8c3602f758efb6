<?php
// The report of the Oracle path benchmark: medians over the rounds of the Oracle
// product's reads (its call layer) and of ketu's ODBC path, on each database, and their
// ratio. The Oracle path shows decimals with two digits (its floating defines), so its
// byte count differs where a column has another number of decimals.
//
//   php -n bench/fetch/oracle_report.php RESULTS.tsv   (lines: backend TAB fetch.php's JSON)

function median(array $v): float {
    sort($v);
    $n = count($v);
    return $n ? ($n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2) : 0.0;
}

$by = [];
foreach (file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
    [$backend, $json] = explode("\t", $line, 2);
    $r = json_decode($json, true);
    $by[$backend][$r['impl']][] = $r;
}
$status = 0;
echo "Oracle product (call layer over the same driver) against ketu's ODBC path\n";
printf("%-10s %-7s %6s %10s %17s %8s %8s %10s %11s\n", 'backend', 'impl', 'rounds', 'rows/s', 'min..max',
       'read s', 'query s', 'bytes', 'RSS growth');
foreach ($by as $backend => $impls) {
    $rate = [];
    foreach (['ketu', 'oracle'] as $impl) {
        $runs = $impls[$impl] ?? [];
        if (!$runs) continue;
        $rates = array_column($runs, 'rows_per_s');
        $rate[$impl] = median($rates);
        $growth = median(array_map(fn($r) => $r['peak_rss_kb'] - $r['rss_before_kb'], $runs));
        printf("%-10s %-7s %6d %10.0f %17s %8.3f %8.3f %10d %8.1f MB\n", $backend, $impl === 'ketu' ? 'odbc' : $impl,
               count($runs), $rate[$impl], sprintf('%.0f..%.0f', min($rates), max($rates)),
               median(array_column($runs, 'seconds')), median(array_column($runs, 'query_seconds')),
               $runs[0]['bytes'], $growth / 1024);
        if (count(array_unique(array_column($runs, 'rows'))) !== 1) $status = 1;
    }
    if (isset($rate['ketu'], $rate['oracle']) && $rate['ketu'] > 0) {
        $ratio = $rate['oracle'] / $rate['ketu'];
        printf("%-10s oracle/odbc rows/s %.2f (target >= 0.90: %s)\n", $backend, $ratio, $ratio >= 0.9 ? 'met' : 'NOT met');
    }
}
exit($status);
