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
foreach ($backends as $name => $b) {
    $root = ketu_root();
    // Another connection of the page, through ext/odbc, that must never wait for the
    // session's locks.
    $other = $name === 'postgresql' ? $b['dsn'] : $b['dsn'] . ';Timeout=2000';
    $r = ketu_php($root, <<<'PHP'
dl('odbc.so');
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT') . '/docs';
mkdir($dir);
$pg = str_contains(getenv('OTHER_DSN'), 'PostgreSQL');
$other = odbc_connect(getenv('OTHER_DSN'), '', '');
if ($pg) odbc_exec($other, "SET lock_timeout = '3s'");
file_put_contents("$dir/in", '1234567');
echo "failed write: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'ID'), "\n";
$updated = @odbc_exec($other, "UPDATE docs SET ID = ID WHERE ID = '1'");
echo "another connection: ", $updated ? 'updates the row' : 'WAITS: ' . odbc_errormsg($other), "\n";
$doc = odbc_result(odbc_exec($other, "SELECT CASE WHEN DOC IS NULL THEN 'NULL' ELSE 'not NULL' END FROM docs"), 1);
echo "the column: $doc\n";

file_put_contents("$dir/in", 'stored');
echo "stored: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', "$dir/in", 'ID'), "\n";
if ($pg) {
    // The server ends the session's connection: the next transfer says so, the one after
    // logs on again.
    odbc_exec($other, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity
                       WHERE datname = current_database() AND pid <> pg_backend_pid()");
    usleep(300000);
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
PHP, array_merge($b['env'], ['WWW_TEST' => '1', 'OTHER_DSN' => $other]));
    echo "== $name\n", $r['out'];
    if ($r['rc'] !== 0) echo "rc={$r['rc']}\n", $r['err'];
    ketu_rm($root);
}

// A logon the server refuses: the call answers "1" and says why, with the user and the
// connection string but never the password.
if (isset($backends['postgresql'])) {
    $root = ketu_root();
    $password = "wr;o}{ng=";
    $r = ketu_php($root, <<<'PHP'
$s = daxdb_sesion();
file_put_contents(getenv('WWW_ROOT') . '/in', 'x');
echo "refused logon: ", daxdb_graba_grafico($s, 'docs', 'DOC', '1', getenv('WWW_ROOT') . '/in', 'ID'), "\n";
echo preg_match('/UID=ketu;PWD=xxxxx;/', $GLOBALS['daxtxt']) ? "user shown, password masked\n" : "daxtxt: {$GLOBALS['daxtxt']}\n";
PHP, array_merge($backends['postgresql']['env'], ['WWW_TEST' => '1', 'WWW_PASSWD' => $password]));
    echo $r['out'];
    $logs = implode('', array_map('file_get_contents', glob("$root/tmp/*")));
    echo "logs: ", str_contains($logs, 'OCI_checkerr(1). status = OCI_ERROR') ? 'reported' : 'NOT REPORTED', ", ",
         str_contains($logs, 'wr;o') ? 'PASSWORD SHOWN' : 'no password', "\n";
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
