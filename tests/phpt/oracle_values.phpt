--TEST--
Oracle layer: integers, floating numbers with two decimals, dates, long text read as text, BLOB present and empty, NULL of each type, rows after a NULL, huge numbers, an empty dictionary
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_oracle_backends(<<<'SQL'
CREATE TABLE tipos (k integer, n5 numeric(5), n12 numeric(12), n52 numeric(5,2), sm smallint,
  bi bigint, f double precision, d date, ts timestamp, v varchar(20), c char(4), t text);
INSERT INTO tipos VALUES (1, 12, 12.5, 3, 7, 1234567890123, 1.5, '2024-02-03', '2024-01-02 03:04:05', 'abc  ', 'ab', 'largo');
INSERT INTO tipos VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO tipos VALUES (3, -4, -12.5, -0.5, -7, -1, -2.25, '1999-12-31', '1999-12-31 23:59:59', ' x', 'z', '');
CREATE TABLE huge (k integer, n10 numeric(10), n12 numeric(12), bi bigint, f double precision);
INSERT INTO huge VALUES (1, 2147483647, 999999999999, 9007199254740993, 1e15);
INSERT INTO huge VALUES (2, -2147483648, -999999999999, -1, -1e-3);
INSERT INTO huge VALUES (3, 9999999999, 0, 0, 0);
SQL);
// A binary column in each database's own type.
foreach ($backends as $name => $b) {
    ketu_backend_sql($b, "CREATE TABLE docs (k integer, b " . (isset($b['file']) ? 'blob' : 'bytea') . ");"
        . "INSERT INTO docs VALUES (1, " . (isset($b['file']) ? "x'00ff'" : "'\\x00ff'") . ");"
        . "INSERT INTO docs VALUES (2, NULL);");
}
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
$c = daxdb_exec($s, "0", "select * from tipos order by k");
echo "rc=$daxrc txt=[$daxtxt]\n";
while (($rc = daxdb_fetch($c, $row)) === "") echo json_encode($row), "\n";
echo "end=$rc ", json_encode($row), "\n";
$row = [];
$c = daxdb_exec($s, $c, "select k, b from docs order by k");
while (daxdb_fetch($c, $row) === "") echo json_encode($row), "\n";
// A value that its 4-byte integer cannot hold is never another number: the fetch says
// "13" and the rows end there.
$row = [];
$c = daxdb_exec($s, $c, "select * from huge order by k");
while (($rc = daxdb_fetch($c, $row)) === "") echo json_encode($row), "\n";
echo "huge end=$rc\n";
$dic = ['kept' => 1];
echo "diccio=[", daxdb_diccio($c, $dic), "] ", json_encode($dic), "\n";
PHP);
ketu_drop_backends($backends);
?>
--EXPECT--
== oracle-sqlite
rc=0 txt=[]
{"k":"1","n5":"12.00","n12":"12.50","n52":"3.00","sm":"7","bi":"1234567890123.00","f":"1.50","d":"2024-02-03","ts":"2024-01-02 03:04:05","v":"abc","c":"ab","t":"largo"}
{"k":"2","n5":"","n12":"","n52":"","sm":"","bi":"","f":"","d":"","ts":"","v":"","c":"","t":""}
{"k":"3","n5":"-4.00","n12":"-12.50","n52":"-0.50","sm":"-7","bi":"-1.00","f":"-2.25","d":"1999-12-31","ts":"1999-12-31 23:59:59","v":" x","c":"z","t":""}
end=10 {"k":"","n5":"","n12":"","n52":"","sm":"","bi":"","f":"","d":"","ts":"","v":"","c":"","t":""}
{"k":"1","b":""}
{"k":"2","b":""}
{"k":"1","n10":"2147483647.00","n12":"999999999999.00","bi":"9007199254740992.00","f":"1000000000000000.00"}
{"k":"2","n10":"-2147483648.00","n12":"-999999999999.00","bi":"-1.00","f":"-0.00"}
{"k":"3","n10":"9999999999.00","n12":"0.00","bi":"0.00","f":"0.00"}
huge end=10
diccio=[] {"kept":1}
== oracle-postgresql
rc=0 txt=[]
{"k":"1","n5":"12","n12":"13.00","n52":"3.00","sm":"7","bi":"1234567890123.00","f":"1.50","d":"2024-02-03","ts":"2024-01-02 03:04:05","v":"abc","c":"ab","t":"largo"}
{"k":"2","n5":"","n12":"","n52":"","sm":"","bi":"","f":"","d":"","ts":"","v":"","c":"","t":""}
{"k":"3","n5":"-4","n12":"-13.00","n52":"-0.50","sm":"-7","bi":"-1.00","f":"-2.25","d":"1999-12-31","ts":"1999-12-31 23:59:59","v":" x","c":"z","t":""}
end=10 {"k":"","n5":"","n12":"","n52":"","sm":"","bi":"","f":"","d":"","ts":"","v":"","c":"","t":""}
{"k":"1","b":""}
{"k":"2","b":""}
{"k":"1","n10":"2147483647","n12":"999999999999.00","bi":"9007199254740992.00","f":"1000000000000000.00"}
{"k":"2","n10":"-2147483648","n12":"-999999999999.00","bi":"-1.00","f":"-0.00"}
<br> cda.rc=1455 <br>
huge end=13
diccio=[] {"kept":1}
