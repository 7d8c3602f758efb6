<?php
// One measurement of a status call: N calls in batches of 100, each batch timed; prints
// {"impl":..,"calls":..,"median_us":..,"p90_us":..} (microseconds a call).
//   ketu_status        the module's report (module/status.h)
//   ketu_status_json   the report and its JSON text: what deploy/status.php serves
//   opcache_status     opcache_get_status(false), the status call PHP itself offers
//   function_call      a plain internal function of the same shape (memory_get_usage)
//   php -d extension=ketu.so bench/status/status.php IMPL N
[$impl, $n] = [$argv[1], (int)$argv[2]];
$call = match ($impl) {
    'ketu_status' => static fn() => ketu_status(),
    'ketu_status_json' => static fn() => json_encode(ketu_status()),
    'opcache_status' => static fn() => opcache_get_status(false),
    'function_call' => static fn() => memory_get_usage(),
};
// Warm-up, then batches.
for ($i = 0; $i < 1000; $i++) $call();
$batch = 100;
$per_call = [];
for ($b = 0; $b < intdiv($n, $batch); $b++) {
    $t = hrtime(true);
    for ($i = 0; $i < $batch; $i++) $call();
    $per_call[] = (hrtime(true) - $t) / 1e3 / $batch;
}
sort($per_call);
$at = static fn(float $q) => $per_call[min(count($per_call) - 1, (int)floor($q * count($per_call)))];
echo json_encode(['impl' => $impl, 'calls' => $n, 'median_us' => round($at(0.5), 3), 'p90_us' => round($at(0.9), 3)]), "\n";
