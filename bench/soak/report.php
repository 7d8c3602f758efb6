<?php
// The soak's report from the clients' JSON lines and the server's samples; its last line
// is "soak: ok" or "soak: FAILED (...)".
//   php report.php WORK SECONDS WARMUP RESTARTS DROPS "SLOTS CURSORS" CLIENTS
[, $work, $seconds, $warmup, $restarts, $drops, $end, $clients] = $argv;
$t = ['pages' => 0, 'walks' => 0, 'link_down' => 0, 'wrong_pages' => 0, 'errors' => [], 'wrong' => [], 'silent' => 0];
foreach (glob("$work/client-*.json") as $f) {
    $r = json_decode((string)file_get_contents($f), true);
    if (!is_array($r)) { ++$t['silent']; continue; }
    foreach (['pages', 'walks', 'link_down', 'wrong_pages'] as $k) $t[$k] += $r[$k];
    foreach ($r['errors'] as $k => $n) $t['errors'][$k] = ($t['errors'][$k] ?? 0) + $n;
    foreach ($r['wrong'] as $x) $t['wrong'][] = "{$r['who']}: $x";
}
$samples = [];
foreach (file("$work/samples", FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $l) $samples[] = array_map('intval', explode(' ', $l));
$mean = fn(array $rows, int $i) => $rows ? array_sum(array_column($rows, $i)) / count($rows) : 0;
// The level after the warm-up: the samples of its second half; the end: the last three.
$base = array_values(array_filter($samples, fn($s) => $s[0] > $warmup / 2 && $s[0] <= $warmup));
$last = array_slice($samples, -3);
$fails = [];
$out = [];
$out[] = sprintf('soak: %d clients, %d s, PostgreSQL restarted %d times, the AS/400 stand-in killed and started %d times',
                 $clients, $seconds, $restarts, $drops);
$out[] = sprintf('pages served: %d (%.1f a second) in %d walks of 3 pages; pages whose AS/400 link was down: %d',
                 $t['pages'], $t['pages'] / max(1, $seconds), $t['walks'], $t['link_down']);
$e = $t['errors'];
$out[] = sprintf('errors by kind: database refused or gone %d, no session %d, HTTP %d, other %d; clients without a report: %d',
                 $e['db'] ?? 0, $e['nosession'] ?? 0, $e['http'] ?? 0, $e['other'] ?? 0, $t['silent']);
$out[] = sprintf('wrong pages (another client\'s data): %d', $t['wrong_pages']);
foreach (array_slice($t['wrong'], 0, 10) as $x) $out[] = "  $x";
if ($t['wrong_pages'] > 0) $fails[] = 'wrong pages';
if ($t['pages'] === 0 || $t['silent'] > 0) $fails[] = 'clients without pages';
$out[] = 'server process, every 10 s (s: RSS KiB, open descriptors):';
$line = '';
foreach ($samples as $i => $s) {
    $line .= sprintf('  %d: %d %d', ...$s);
    if ($i % 6 === 5) { $out[] = $line; $line = ''; }
}
if ($line !== '') $out[] = $line;
foreach ([1 => 'RSS', 2 => 'descriptors'] as $i => $name) {
    $b = $mean($base, $i);
    $l = $mean($last, $i);
    $growth = $b > 0 ? ($l - $b) / $b * 100 : 0;
    $out[] = sprintf('%s: after the warm-up (%d-%d s) %.0f, at the end (last %d samples) %.0f: %+.1f%%',
                     $name, intdiv((int)$warmup, 2), $warmup, $b, count($last), $l, $growth);
    if (!$base || !$last) $fails[] = "no $name samples";
    elseif ($growth > 5) $fails[] = "$name grew";
}
[$slots, $cursors] = array_pad(explode(' ', $end), 2, '?');
$out[] = "in use once the clients stopped (ketu_status()): slots $slots, cursors $cursors";
if ($slots !== '0' || $cursors !== '0') $fails[] = 'slots or cursors left in use';
$out[] = $fails ? 'soak: FAILED (' . implode(', ', $fails) . ')' : 'soak: ok';
echo implode("\n", $out), "\n";
