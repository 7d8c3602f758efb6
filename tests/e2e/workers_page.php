<?php
// One request of the worker test: takes two sessions, holds them for hold_us
// microseconds, asks the database (db=1) which backend and client port serve this
// process, ends both sessions and answers in JSON.
$out = ['pid' => getmypid()];
$a = daxdb_sesion();
$b = daxdb_sesion();
$out['got'] = microtime(true);
$out['sessions'] = [$a, $b];
if (($_GET['db'] ?? '') === '1') {
    $c = daxdb_exec($a, "0", "select pg_backend_pid() as backend, inet_client_port() as port");
    $row = [];
    $rc = daxdb_fetch($c, $row);
    $out['db'] = ['cursor' => $c, 'rc' => $rc, 'row' => $row, 'daxtxt' => $daxtxt ?? null];
}
usleep((int)($_GET['hold_us'] ?? 0));
$out['released'] = microtime(true);
$out['ended'] = [daxdb_end($b), daxdb_end($a)];
header('Content-Type: application/json');
echo json_encode($out), "\n";
