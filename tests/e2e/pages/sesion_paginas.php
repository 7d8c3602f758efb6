<?php
// One page of a working session that spans requests, as the system's pages keep one:
// paso=1 opens the session and a cursor on the customers in order, and reads the first
// row; each later paso brings the session and cursor numbers back, checks the session,
// and reads the cursor's next row; fin=1 ends the session. Answers one line:
//   ok paso=N ses=S cur=C id=I pid=P   the session was there and its cursor went on
//   lost paso=N ses=S pid=P: ...       it was not (what the module printed follows)
header('Content-Type: text/plain; charset=utf-8');
$paso = (int)($_GET['paso'] ?? 0);
$pid = getmypid();
ob_start();
if ($paso === 1) {
    $s = daxdb_sesion();
    $c = daxdb_exec($s, '0', 'SELECT IDENTI FROM MERKO_CLIENTES ORDER BY IDENTI');
} else {
    $s = preg_replace('/[^0-9]/', '', (string)($_GET['ses'] ?? ''));
    $c = preg_replace('/[^0-9]/', '', (string)($_GET['cur'] ?? ''));
    daxdb_revisa($s);
}
$row = [];
$rc = daxdb_fetch($c, $row);
$said = ob_get_clean();
if ($said !== '' || $rc !== '') {
    echo "lost paso=$paso ses=$s pid=$pid: rc=$rc ", strip_tags($said), "\n";
    return;
}
if (isset($_GET['fin'])) daxdb_end($s);
// PostgreSQL names the column in lower case.
$id = $row['IDENTI'] ?? $row['identi'] ?? '';
echo "ok paso=$paso ses=$s cur=$c id=$id pid=$pid\n";
