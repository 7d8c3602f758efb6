--TEST--
Oracle documents: the transfer session after a failed write (no row lock left), a lost connection (logs on again), a refused logon (password masked), and no such row for the page
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/oracle_documents.inc';
// The table refuses a document of exactly 7 bytes: a write that fails after the empty
// BLOB went in.
$backends = oracle_doc_backends([
    'sqlite' => "CREATE TABLE docs (ID varchar(10), DOC blob CHECK (DOC IS NULL OR length(DOC) <> 7));
                 INSERT INTO docs VALUES ('1', NULL);",
    'postgresql' => "CREATE TABLE docs (ID varchar(10), DOC bytea CHECK (octet_length(DOC) <> 7));
                 INSERT INTO docs VALUES ('1', NULL);",
]);
// The page stops at each "ready" line until the test, from a connection of its own, has
// looked at the row (or ended the page's connection).
function until_ready(array $child): string {
    $out = '';
    while (($line = fgets($child[1][1])) !== false && $line !== "ready\n") $out .= $line;
    return $out;
}
function go_on(array $child): void {
    fwrite($child[1][0], "go\n");
}
// Whether another connection can change the row at once (a lock left behind makes it wait).
function row_free(array $b): bool {
    if (isset($b['file'])) {
        [$rc] = ketu_sh('sqlite3 -cmd ".timeout 2000" ' . escapeshellarg($b['file']) . " \"UPDATE docs SET ID = ID WHERE ID = '1'\"");
        return $rc === 0;
    }
    try {
        ketu_pg_psql($b['db'], "SET lock_timeout = '3s'; UPDATE docs SET ID = ID WHERE ID = '1';");
        return true;
    } catch (RuntimeException $e) {
        return false;
    }
}
foreach ($backends as $name => $b) {
    $root = ketu_root();
    $child = ketu_start($root, <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT') . '/docs';
mkdir($dir);
file_put_contents("$dir/in", '1234567');
echo "failed write: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'ID'), "\n";
echo "ready\n";
fgets(STDIN);
file_put_contents("$dir/in", 'stored');
echo "stored: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'ID'), "\n";
if (getenv('END_CONNECTION')) {
    // The server ends the session's connection: the next transfer says so, the one after
    // logs on again.
    echo "ready\n";
    fgets(STDIN);
    echo "connection gone: ", daxdb_lee_grafico($s, 'docs', 'DOC', '1', "$dir/out", 'ID'),
         $GLOBALS['daxtxt'] !== '' ? ' with a reason' : ' NO REASON', "\n";
}
echo "then: ", daxdb_lee_grafico($s, 'docs', 'DOC', '1', "$dir/out", 'ID'), ' ', file_get_contents("$dir/out"), "\n";

ob_start();
$shown = daxdb_pantalla_grafico($s, 'docs', 'DOC', '9', 'ID');
$page = ob_get_clean();
echo "page, no such row: $shown, ", strlen($page), " B\n";
array_map('unlink', glob("$dir/*"));
rmdir($dir);
PHP, array_merge($b['env'], ['WWW_TEST' => '1', 'END_CONNECTION' => $name === 'postgresql' ? '1' : '']), true);
    echo "== $name\n", until_ready($child);
    echo "another connection: ", row_free($b) ? 'updates the row' : 'WAITS', "\n";
    echo "the column: ", oracle_doc_query($b, "SELECT CASE WHEN DOC IS NULL THEN 'NULL' ELSE 'not NULL' END FROM docs"), "\n";
    go_on($child);
    if ($name === 'postgresql') {
        echo until_ready($child);
        ketu_pg_psql($b['db'], "SELECT pg_terminate_backend(pid) FROM pg_stat_activity
                                WHERE datname = current_database() AND pid <> pg_backend_pid();");
        usleep(300000);
        go_on($child);
    }
    $r = ketu_finish($child);
    echo $r['out'];
    if ($r['rc'] !== 0) echo "rc={$r['rc']}\n", $r['err'];
    ketu_rm($root);
}

// A logon the server refuses to the transfer session (the password changed after the
// process logged on at start-up): the call answers "1" and says why, with the user and
// the connection string but never the password.
if (isset($backends['postgresql'])) {
    $b = $backends['postgresql'];
    $root = ketu_root();
    $password = "wr;o}{ng=";
    $role = 'ketu_lob_refused_' . getmypid();
    ketu_pg_psql($b['db'], "CREATE ROLE $role LOGIN PASSWORD 'wr;o}{ng='; GRANT ALL ON docs TO $role;");
    $child = ketu_start($root, <<<'PHP'
$s = daxdb_sesion();
file_put_contents(getenv('WWW_ROOT') . '/in', 'x');
echo "ready\n";
fgets(STDIN);
echo "refused logon: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', getenv('WWW_ROOT') . '/in', 'ID'), "\n";
echo str_contains($GLOBALS['daxtxt'], 'UID=' . getenv('WWW_NOMBREBD') . ';PWD=xxxxx;') ? "user shown, password masked\n" : "daxtxt: {$GLOBALS['daxtxt']}\n";
PHP, array_merge($b['env'], ['WWW_TEST' => '1', 'WWW_NOMBREBD' => $role, 'WWW_PASSWD' => $password]), true);
    echo until_ready($child);
    ketu_pg_psql($b['db'], "ALTER ROLE $role PASSWORD 'changed';");
    go_on($child);
    $r = ketu_finish($child);
    echo $r['out'];
    if ($r['rc'] !== 0) echo "rc={$r['rc']}\n", $r['err'];
    $logs = implode('', array_map('file_get_contents', glob("$root/tmp/*")));
    echo "logs: ", str_contains($logs, 'OCI_checkerr(1). status = OCI_ERROR') ? 'reported' : 'NOT REPORTED', ", ",
         str_contains($logs . $r['err'], 'wr;o') ? 'PASSWORD SHOWN' : 'no password', "\n";
    ketu_pg_psql($b['db'], "DROP OWNED BY $role; DROP ROLE $role;");
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
failed write: 1
another connection: updates the row
the column: NULL
stored: 0
then: 0 stored
page, no such row: 1, 0 B
== postgresql
failed write: 1
another connection: updates the row
the column: NULL
stored: 0
connection gone: 1 with a reason
then: 0 stored
page, no such row: 1, 0 B
refused logon: 1
user shown, password masked
logs: reported, no password
