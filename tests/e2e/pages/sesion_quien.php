<?php
// A working session of one client that spans pages, whose rows carry the client's name:
// paso=1 opens the session and a cursor on the customers in order, tagged with quien,
// and reads the first row; each later paso brings the numbers back and reads the next
// row; fin=1 ends the session. Answers one line:
//   ok paso=N ses=S cur=C id=I quien=Q   a row of the cursor (Q: whose cursor it is)
//   lost paso=N ses=S rc=R               the session was not there for this request
header('Content-Type: text/plain; charset=utf-8');
$paso = (int)($_GET['paso'] ?? 0);
$quien = preg_replace('/[^a-z0-9]/', '', (string)($_GET['quien'] ?? ''));
ob_start();
if ($paso === 1) {
    $s = daxdb_sesion();
    $c = daxdb_exec($s, '0', "SELECT IDENTI, '$quien' AS QUIEN FROM MERKO_CLIENTES ORDER BY IDENTI");
} else {
    $s = preg_replace('/[^0-9]/', '', (string)($_GET['ses'] ?? ''));
    $c = preg_replace('/[^0-9]/', '', (string)($_GET['cur'] ?? ''));
}
$row = [];
$rc = daxdb_fetch($c, $row);
ob_end_clean();
if ($rc !== '') {
    echo "lost paso=$paso ses=$s rc=$rc\n";
    return;
}
if (isset($_GET['fin'])) daxdb_end($s);
echo "ok paso=$paso ses=$s cur=$c id={$row['IDENTI']} quien={$row['QUIEN']}\n";
