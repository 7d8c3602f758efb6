<?php
// The report of bench/utilities/run from its lines: KIND <TAB> {json of one run}. Figures are
// medians over the rounds; ratios are ketu's median over the other's (above 1: ketu faster).
[$results, $rounds] = [$argv[1], $argv[2]];
$by = [];
foreach (file($results, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
    [$kind, $json] = explode("\t", $line, 2);
    $by[$kind][] = json_decode($json, true, flags: JSON_THROW_ON_ERROR);
}
function median(array $v): float {
    sort($v);
    $n = count($v);
    return $n % 2 ? $v[intdiv($n, 2)] : ($v[$n / 2 - 1] + $v[$n / 2]) / 2;
}
$rate = fn(array $r) => $r['bytes'] / $r['seconds'] / 1e6;
$status = 0;
$first = $by['ketu-exact'][0];
printf("\n== search: %.0f MB of listings, %d rounds (medians; min..max over rounds)\n", $first['bytes'] / 1e6, $rounds);
printf("%-14s %10s %15s %9s %9s\n", 'impl', 'MB/s', 'min..max', 'seconds', 'matches');
$m = [];
foreach (['ketu-exact', 'grep-exact', 'ketu-anycase', 'grep-anycase'] as $kind) {
    $rates = array_map($rate, $by[$kind]);
    $m[$kind] = median($rates);
    printf("%-14s %10.0f %15s %9.3f %9d\n", $kind, $m[$kind], sprintf('%.0f..%.0f', min($rates), max($rates)),
           median(array_column($by[$kind], 'seconds')), $by[$kind][0]['matches']);
}
foreach (['exact', 'anycase'] as $how) {
    $k = $by["ketu-$how"][0]['matches'];
    $g = $by["grep-$how"][0]['matches'];
    if ($k !== $g) {
        echo "warning: ketu-$how found $k lines, grep-$how $g\n";
        $status = 1;
    }
}
printf("ketu/grep MB/s: exact %.2f, any case %.2f (target >= 0.5; ketu also builds the HTML lines)\n",
       $m['ketu-exact'] / $m['grep-exact'], $m['ketu-anycase'] / $m['grep-anycase']);
echo "ketu: daxdb_search_ini + one daxdb_search_file per listing + daxdb_search_close, timed inside PHP;\n",
     "grep -F -c [-i] MADRID on the same files, the whole process timed; any case = mayus N / grep -i\n";

$calls = $by['system-ketu'][0]['calls'];
printf("\n== external commands: %d round trips of \"true\" per run, %d rounds\n", $calls, $rounds);
$cps = [];
foreach (['ketu' => 'daxdb_system', 'exec' => 'exec()'] as $impl => $label) {
    $v = array_map(fn($r) => $r['calls'] / $r['seconds'], $by["system-$impl"]);
    $cps[$impl] = median($v);
    printf("%-14s %10.0f calls/s %15s\n", $label, $cps[$impl], sprintf('%.0f..%.0f', min($v), max($v)));
}
printf("daxdb_system/exec() calls/s: %.2f (target >= 1.0)\n", $cps['ketu'] / $cps['exec']);
exit($status);
