<?php
// One measurement of the listing search: every listing of DIR searched for WORD in one
// session, into one output file, as a page would (HTML output with page prefixes).
//   php -d extension=ketu.so bench/utilities/search.php MAYUS DIR WORD   (MAYUS: S exact, N any case)
// Prints {"matches":..,"bytes":..,"seconds":..}; only the three calls are timed.
[$mayus, $dir, $word] = [$argv[1], $argv[2], $argv[3]];
$files = glob("$dir/*.txt");
sort($files);
$bytes = array_sum(array_map('filesize', $files));
$out = getenv('WWW_ROOT') . '/tmp/bench-search.html';
$s = daxdb_sesion();
$t = hrtime(true);
daxdb_search_ini($s, $out);
foreach ($files as $f) daxdb_search_file($s, $f, $word, '0', $mayus, '0', '1');
$matches = (int)daxdb_search_close($s);
$seconds = (hrtime(true) - $t) / 1e9;
daxdb_end($s);
@unlink($out);
echo json_encode(['matches' => $matches, 'bytes' => $bytes, 'seconds' => $seconds]), "\n";
