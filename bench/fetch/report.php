<?php
// The report of one benchmark run, from the lines bench/fetch/run collected:
//   BACKEND <TAB> fetch|cursors|pages|memory <TAB> {json of one run of that script}
// Figures are medians over the rounds; ratios are ketu's median over the other's, so
// above 1 means ketu is faster (rows/s), or takes longer or more memory (loop s, RSS).
//
//   php -n bench/fetch/report.php RESULTS [HEADER-FILE]

const IMPLS = ['ketu', 'odbc', 'pdo'];

function median(array $v): float {
    sort($v);
    $n = count($v);
    return $n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2;
}

function mb(float $kb): string { return sprintf('%.1f MB', $kb / 1024); }
function krows(float $r): string { return sprintf('%.0fk', $r / 1000); }
function ratio(float $a, float $b): string { return $b > 0 ? sprintf('%.2f', $a / $b) : '-'; }

[$results, $header] = [$argv[1] ?? '', $argv[2] ?? ''];
$fetch = $cursors = $pages = $memory = [];
foreach (file($results, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
    [$backend, $kind, $json] = explode("\t", $line, 3);
    $r = json_decode($json, true, flags: JSON_THROW_ON_ERROR);
    match ($kind) {
        'fetch' => $fetch[$backend][$r['impl']][] = $r,
        'cursors' => $cursors[$backend][$r['impl']][] = $r,
        'pages' => $pages[$backend][$r['impl']][] = $r,
        'memory' => $memory[] = $r,
    };
}

$out = $header !== '' ? file_get_contents($header) : '';
$problems = [];
foreach ($fetch as $backend => $by_impl) {
    $rounds = count(reset($by_impl));
    $first = reset($by_impl)[0];
    $out .= sprintf("\n== fetch: %s, %d rows x 10 columns, %d rounds (medians; min..max over rounds)\n",
                    $backend, $first['rows'], $rounds);
    $out .= sprintf("%-6s %10s %17s %8s %8s %8s %10s %11s\n", 'impl', 'rows/s', 'min..max', 'read s', 'query s',
                    'loop s', 'peak RSS', 'RSS growth');
    $m = [];
    foreach (IMPLS as $impl) {
        $runs = $by_impl[$impl] ?? [];
        if (!$runs) continue;
        $rate = array_column($runs, 'rows_per_s');
        $m[$impl] = [
            'rate' => median($rate),
            'peak' => median(array_column($runs, 'peak_rss_kb')),
            'growth' => median(array_map(fn($r) => $r['peak_rss_kb'] - $r['rss_before_kb'], $runs)),
            'loop' => median(array_map(fn($r) => $r['seconds'] - $r['query_seconds'], $runs)),
        ];
        $out .= sprintf("%-6s %10s %17s %8.3f %8.3f %8.3f %10s %11s\n", $impl, krows($m[$impl]['rate']),
                        krows(min($rate)) . '..' . krows(max($rate)), median(array_column($runs, 'seconds')),
                        median(array_column($runs, 'query_seconds')),
                        $m[$impl]['loop'], mb($m[$impl]['peak']), mb($m[$impl]['growth']));
        foreach ($runs as $r) {
            if ($r['rows'] !== $first['rows'] || $r['bytes'] !== $first['bytes']) {
                $problems[] = "$backend/$impl read {$r['rows']} rows, {$r['bytes']} bytes; " .
                              "expected {$first['rows']} rows, {$first['bytes']} bytes";
            }
        }
    }
    foreach (['odbc', 'pdo'] as $other) {
        if (!isset($m['ketu'], $m[$other])) continue;
        $out .= sprintf("ketu/%-4s rows/s %s   loop s %s   peak RSS %s   RSS growth %s\n", $other,
                        ratio($m['ketu']['rate'], $m[$other]['rate']), ratio($m['ketu']['loop'], $m[$other]['loop']),
                        ratio($m['ketu']['peak'], $m[$other]['peak']), ratio($m['ketu']['growth'], $m[$other]['growth']));
    }
}

if ($cursors) {
    $out .= "\n== open cursors: one page, each cursor a live 10-column result with one row read\n";
    $out .= sprintf("%-10s %-6s %8s %13s %17s %9s\n", 'backend', 'impl', 'cursors', 'RSS added', 'min..max', 'per cursor');
    foreach ($cursors as $backend => $by_impl) {
        foreach (IMPLS as $impl) {
            $runs = $by_impl[$impl] ?? [];
            if (!$runs) continue;
            $d = array_column($runs, 'delta_kb');
            $n = $runs[0]['cursors'];
            $med = median($d);
            $out .= sprintf("%-10s %-6s %8d %13s %17s %6.0f kB%s\n", $backend, $impl, $n, mb($med),
                            mb(min($d)) . '..' . mb(max($d)), $med / $n,
                            $impl === 'ketu' ? ($med < 20 * 1024 * $n / 100 ? '  (target < 20 MB per 100: met)'
                                                                             : '  (target < 20 MB per 100: NOT met)') : '');
        }
    }
}

foreach ($pages as $backend => $by_impl) {
    $out .= "\n== small pages on $backend: a page reads 10 rows x 10 columns (medians of interleaved rounds)\n";
    $out .= sprintf("%-12s %8s %12s %19s %12s\n", 'impl', 'rounds', 'pages/s', 'min..max', 'us/page');
    $rate = [];
    $first = [];
    foreach ($by_impl as $impl => $runs) {
        $r = array_column($runs, 'pages_per_s');
        $rate[$impl] = median($r);
        $out .= sprintf("%-12s %8d %12.0f %19s %12.1f\n", $impl, count($runs), $rate[$impl],
                        sprintf('%.0f..%.0f', min($r), max($r)), 1e6 / $rate[$impl]);
        // The Oracle product shows decimals with two digits: its pages read other bytes.
        $family = $impl === 'oracle' ? 'oracle' : 'others';
        foreach ($runs as $run) {
            $first[$family] ??= $run;
            $expected = $first[$family]['bytes'] / $first[$family]['pages'];
            if ($run['bytes'] / $run['pages'] !== $expected) {
                $problems[] = "pages/$backend/$impl read {$run['bytes']} bytes in {$run['pages']} pages; expected " .
                              $expected . " a page";
            }
        }
    }
    foreach (['pdo_sqlite', 'pdo_pgsql', 'pdo_connect', 'odbc'] as $other) {
        if (isset($rate['ketu'], $rate[$other])) {
            $out .= sprintf("ketu/%-12s pages/s %s\n", $other, ratio($rate['ketu'], $rate[$other]));
        }
    }
    foreach (['pdo_sqlite', 'pdo_pgsql', 'ketu'] as $other) {
        if (isset($rate['oracle'], $rate[$other])) {
            $out .= sprintf("oracle/%-10s pages/s %s\n", $other, ratio($rate['oracle'], $rate[$other]));
        }
    }
}

if ($memory) {
    $out .= "\n== memory of cursor openings in one process (SQLite): resident size a loop adds\n";
    $out .= "   held: 3 x (399 results open at once, then all given back); openings: 20,000 one after another\n";
    $out .= "   malloc heap: large blocks served from malloc's heap, as a long-running server's ends up\n";
    $out .= sprintf("%-6s %-8s %12s %14s\n", 'impl', 'malloc', 'held', 'openings');
    $added = [];
    foreach ($memory as $m) $added[$m['impl']][$m['malloc']][$m['loop']] = $m['added_kb'];
    foreach (IMPLS as $impl) {
        foreach ($added[$impl] ?? [] as $malloc => $loops) {
            $target = $impl === 'ketu'
                ? (max($loops) < 64 * 1024 ? '  (target < 64 MB each: met)' : '  (target < 64 MB each: NOT met)')
                : '';
            $out .= sprintf("%-6s %-8s %12s %14s%s\n", $impl, $malloc, mb($loops['held'] ?? 0),
                            mb($loops['openings'] ?? 0), $target);
        }
    }
}

foreach ($problems as $p) $out .= "\nWARNING: $p";
echo $out, "\n";
exit($problems ? 1 : 0);
