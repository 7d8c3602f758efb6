<?php
// One page of a soak client's working session, which spans three pages: paso=1 opens the
// session and a cursor on PostgreSQL (through ODBC) whose rows carry the client's name,
// each paso reads the next row and asks the AS/400 link to echo the name back, paso=3
// (or fin=1 alone) ends the session. Answers one line:
//   ok paso=N ses=S cur=C n=I quien=Q link=L   L: the link's echo, or "down"
//   db paso=N ses=S rc=R                       the database refused or was not there
//   nosession                                  no session could be opened
// Any answer but "ok" ends the session, so that nothing is left behind.
header('Content-Type: text/plain; charset=utf-8');
$paso = (int)($_GET['paso'] ?? 0);
$quien = preg_replace('/[^a-z0-9]/', '', (string)($_GET['quien'] ?? ''));
$s = preg_replace('/[^0-9]/', '', (string)($_GET['ses'] ?? ''));
$c = preg_replace('/[^0-9]/', '', (string)($_GET['cur'] ?? ''));
ob_start();
if ($paso === 0) {
    if ($s !== '') daxdb_end($s);
    ob_end_clean();
    echo "ended ses=$s\n";
    return;
}
if ($paso === 1) {
    $s = (string)daxdb_sesion();
    if ((int)$s <= 0) {
        ob_end_clean();
        echo "nosession\n";
        return;
    }
    $c = (string)daxdb_exec($s, '0', "SELECT '$quien' AS quien, g AS n FROM generate_series(1, 3) AS g ORDER BY g");
}
$row = [];
$rc = daxdb_fetch($c, $row);
$link = daxdb_cmd($s, "ECHO $quien") === '0' ? $daxtxt : 'down';
ob_end_clean();
if ($rc !== '') {
    daxdb_end($s);
    echo "db paso=$paso ses=$s rc=$rc\n";
    return;
}
if ($paso >= 3) daxdb_end($s);
echo "ok paso=$paso ses=$s cur=$c n={$row['n']} quien={$row['quien']} link=$link\n";
