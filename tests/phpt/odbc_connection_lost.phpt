--TEST--
The database server stops under a page: errors reach $daxtxt and sql.log, the process goes on; with a connection per cursor, cursors opened while it is down fail and the next opening after it is back connects again
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; if (!getenv('KETU_PG_CLUSTER')) die('skip no PostgreSQL cluster script'); ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// A cluster of this test's own: stopping the shared one would break the others.
$cluster = getenv('KETU_PG_CLUSTER');
$dir = sys_get_temp_dir() . '/ketu-pg-lost-' . bin2hex(random_bytes(4));
$port = (int)getenv('KETU_PG_PORT') + 100;
[$rc, $o] = ketu_sh(escapeshellarg($cluster) . " start $dir $port");
if ($rc !== 0) die("cluster: $o");
$dsn = trim(ketu_sh(escapeshellarg($cluster) . " dsn $port")[1]);
$root = ketu_root();
$child = ketu_start($root, <<<'PHP'
$s = daxdb_sesion();
daxdb_informa($s, "REQUEST_URI", "/lost.php", "");
$c = daxdb_exec($s, "0", "select 1 as one");
echo "before: rc=$daxrc fetch=[", daxdb_fetch($c, $row), "]\n";
fgets(STDIN);
$c = daxdb_exec($s, $c, "select 2 as two");
echo "after: rc_nonzero=", json_encode($daxrc !== 0), " txt_nonempty=", json_encode(trim($daxtxt) !== ''), " fetch=", daxdb_fetch($c, $row), "\n";
$c2 = daxdb_exec($s, "0", "select 3");
echo "new cursor: $c2 rc_nonzero=", json_encode($daxrc !== 0), "\n";
echo "still here\n";
PHP, ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $dsn], true);
[$proc, $pipes] = $child;
echo fgets($pipes[1]);
ketu_sh(escapeshellarg($cluster) . " stop $dir");
fwrite($pipes[0], "\n");
$r = ketu_finish($child);
echo $r['out'], "rc=", $r['rc'], "\n";
$log = ketu_tmp($root, 'sql.log');
echo "sql.log: ", json_encode(strpos($log, 'sql: select 2 as two') !== false), " ",
     json_encode(strpos($log, 'programa: [/lost.php]') !== false), "\n";
ketu_rm($root);

// A connection per cursor, made at each opening: a database that is down fails the
// cursors opened meanwhile (the process and its sessions go on), and once it is back
// the next opening connects again.
[$rc, $o] = ketu_sh(escapeshellarg($cluster) . " start $dir $port");
if ($rc !== 0) die("cluster: $o");
$root = ketu_root();
$child = ketu_start($root, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select 1 as one");
echo "up: rc=$daxrc fetch=[", daxdb_fetch($c, $row), "]\n";
fgets(STDIN);
$c2 = daxdb_exec($s, "0", "select 2 as two");
echo "down: rc_nonzero=", json_encode($daxrc !== 0), " ", trim(str_replace("\n", " ", $daxtxt)), " fetch=", daxdb_fetch($c2, $row), "\n";
daxdb_end($s);
fgets(STDIN);
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select 3 as three");
$row = [];
echo "back: rc=$daxrc fetch=[", daxdb_fetch($c, $row), "] ", json_encode($row), "\n";
daxdb_end($s);
PHP, ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $dsn, 'WWW_TIPO_ODBC' => '2', 'WWW_CERRARCUR' => '1'], true);
[$proc, $pipes] = $child;
echo fgets($pipes[1]);
ketu_sh(escapeshellarg($cluster) . " stop $dir");
fwrite($pipes[0], "\n");
echo fgets($pipes[1]);
[$rc, $o] = ketu_sh(escapeshellarg($cluster) . " start $dir $port");
if ($rc !== 0) die("cluster: $o");
fwrite($pipes[0], "\n");
$r = ketu_finish($child);
echo $r['out'], "rc=", $r['rc'], "\n";
echo "sql.log: ", json_encode(strpos(ketu_tmp($root, 'sql.log'), 'cursor_odbc. error al SQLDriverConnect') !== false), "\n";
ketu_rm($root);
ketu_sh(escapeshellarg($cluster) . " stop $dir");
ketu_sh("rm -rf " . escapeshellarg($dir));
?>
--EXPECT--
before: rc=0 fetch=[]
after: rc_nonzero=true txt_nonempty=true fetch=10
new cursor: 2 rc_nonzero=true
still here
rc=0
sql.log: true true
up: rc=0 fetch=[]
down: rc_nonzero=true Error: SQLExecDirect Cursor sin conexion ODBC fetch=10
back: rc=0 fetch=[] {"three":"3"}
rc=0
sql.log: true
