<?php
// One measurement of external commands: N round trips of the same command line through
// daxdb_system in direct mode ("ketu") or through PHP's own exec() ("exec").
//   php -d extension=ketu.so bench/utilities/system.php ketu|exec N COMMAND
// Prints {"impl":..,"calls":..,"seconds":..}.
[$impl, $n, $command] = [$argv[1], (int)$argv[2], $argv[3]];
$s = daxdb_sesion();
$t = hrtime(true);
if ($impl === 'ketu') {
    for ($i = 0; $i < $n; $i++) daxdb_system($s, $command);
} else {
    for ($i = 0; $i < $n; $i++) exec($command, $output);
}
$seconds = (hrtime(true) - $t) / 1e9;
daxdb_end($s);
echo json_encode(['impl' => $impl, 'calls' => $n, 'seconds' => $seconds]), "\n";
