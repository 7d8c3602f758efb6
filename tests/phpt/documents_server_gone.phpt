--TEST--
A document stored after the server dropped the connection answers "1" with the error, the column keeps its old value whole, and the next call, on the connection made again, reads it
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_CLUSTER') || !getenv('KETU_PG_DSN')) die('skip no PostgreSQL cluster'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE other (id integer);\n");
$b = $backends['postgresql'];
ketu_backend_sql($b, "CREATE TABLE docs (IDENTI integer, DOC bytea); INSERT INTO docs VALUES (5, NULL);");
$dir = sys_get_temp_dir() . '/ketu-docs-gone-' . bin2hex(random_bytes(4));
mkdir($dir);
$old = random_bytes(16001);
file_put_contents("$dir/old", $old);
file_put_contents("$dir/new", random_bytes(3 << 20));
$root = ketu_root();
$child = ketu_start($root, <<<PHP
\$s = daxdb_sesion();
echo "stored: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '5', '$dir/old', ''), "\\n";
fgets(STDIN);
echo "after the drop: ", daxdb_graba_grafico(\$s, 'docs', 'DOC', '5', '$dir/new', ''),
     " rc_nonzero=", json_encode(\$daxrc !== 0), " txt_nonempty=", json_encode(trim(\$daxtxt) !== ''), "\\n";
echo "read: ", daxdb_lee_grafico(\$s, 'docs', 'DOC', '5', '$dir/out', ''),
     @file_get_contents('$dir/out') === file_get_contents('$dir/old') ? " the old document" : " not the old document", "\\n";
PHP, ['WWW_TIPOBD' => 'ODBC', 'WWW_ORIGEN' => 'ODBC', 'WWW_DSN' => $b['dsn']], true);
[$proc, $pipes] = $child;
echo fgets($pipes[1]);
// The server ends the page's connection, as a restart or an administrator would.
ketu_pg_psql('ketu', "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '{$b['db']}'");
fwrite($pipes[0], "\n");
$r = ketu_finish($child);
echo $r['out'], "rc=", $r['rc'], "\n";
$kept = trim(ketu_pg_psql($b['db'], "SELECT length(DOC) || ' ' || md5(DOC) FROM docs WHERE IDENTI = 5"));
echo "column: ", $kept === strlen($old) . ' ' . md5($old) ? 'the old document whole' : "CHANGED ($kept)", "\n";
ketu_rm($root);
array_map('unlink', glob("$dir/*"));
rmdir($dir);
ketu_drop_backends($backends);
?>
--EXPECT--
stored: 0
after the drop: 1 rc_nonzero=true txt_nonempty=true
read: 0 the old document
rc=0
column: the old document whole
