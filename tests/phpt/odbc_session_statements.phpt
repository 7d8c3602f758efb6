--TEST--
Session statements of a new ODBC cursor follow the product behind the source, in both connection modes; pages that fail nothing leave sql.log empty
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\nINSERT INTO t VALUES (1);\n");
$dsn = $backends['sqlite']['dsn'];
// Two cursors of one session: each new cursor sends its statements.
$page = <<<'PHP'
$s = daxdb_sesion();
$c1 = daxdb_exec($s, "0", "select a from t");
$c2 = daxdb_exec($s, "0", "select a from t");
daxdb_fetch($c2, $row);
echo "rc=$daxrc a={$row['a']}\n";
daxdb_end($s);
PHP;
$cases = [
    'default (SQL Server), with a database name' => ['WWW_NOMBREBD' => 'empresa'],
    'SQLSERVER, no database name, own date format' => ['WWW_ORIGEN' => 'SQLSERVER', 'WWW_DATEFORMAT' => 'ymd'],
    'ORACLE, with WWW_ORA_NLS' => ['WWW_ORIGEN' => 'ORACLE', 'WWW_ORA_NLS' => "alter session set nls_language='SPANISH'"],
    'ODBC' => ['WWW_ORIGEN' => 'ODBC', 'WWW_NOMBREBD' => 'empresa'],
    'MYSQL' => ['WWW_ORIGEN' => 'MYSQL'],
    'ODBC, one connection per cursor' => ['WWW_ORIGEN' => 'ODBC', 'WWW_TIPO_ODBC' => '2', 'WWW_DSNE' => $dsn],
    'SQLSERVER, one connection per cursor' => ['WWW_ORIGEN' => 'SQLSERVER', 'WWW_TIPO_ODBC' => '2', 'WWW_DSNE' => $dsn],
];
foreach ($cases as $what => $env) {
    $root = ketu_root(['entorno.ini' => "WWW_TEST          1\n"]);
    $r = ketu_php($root, $page, array_merge(['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $dsn], $env));
    preg_match_all('/^cursor_odbc\. ejecuta rc=-?\d+ \[(.*)\]$/m', ketu_tmp($root, 'f1.log'), $sent);
    $log = ketu_tmp($root, 'sql.log');
    printf("== %s: %s", $what, $r['out']);
    echo "  sent: ", $sent[1] ? implode(' | ', $sent[1]) : '(none)', "\n";
    echo "  sql.log entries: ", preg_match_all('/^sql: /m', $log), "\n";
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECT--
== default (SQL Server), with a database name: rc=0 a=1
  sent: use [empresa] | set dateformat dmy | use [empresa] | set dateformat dmy
  sql.log entries: 4
== SQLSERVER, no database name, own date format: rc=0 a=1
  sent: set dateformat ymd | set dateformat ymd
  sql.log entries: 2
== ORACLE, with WWW_ORA_NLS: rc=0 a=1
  sent: alter session set NLS_NUMERIC_CHARACTERS='.,' | alter session set NLS_DATE_FORMAT = 'dd-mm-yyyy hh24:mi' | alter session set nls_sort=binary_ai | alter session set nls_comp=linguistic | alter session set nls_language='SPANISH' | alter session set NLS_NUMERIC_CHARACTERS='.,' | alter session set NLS_DATE_FORMAT = 'dd-mm-yyyy hh24:mi' | alter session set nls_sort=binary_ai | alter session set nls_comp=linguistic | alter session set nls_language='SPANISH'
  sql.log entries: 10
== ODBC: rc=0 a=1
  sent: (none)
  sql.log entries: 0
== MYSQL: rc=0 a=1
  sent: (none)
  sql.log entries: 0
== ODBC, one connection per cursor: rc=0 a=1
  sent: (none)
  sql.log entries: 0
== SQLSERVER, one connection per cursor: rc=0 a=1
  sent: set dateformat dmy | set dateformat dmy
  sql.log entries: 2
