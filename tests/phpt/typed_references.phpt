--TEST--
Typed references: the globals, row and dictionary elements and the array argument take values as PHP's own assignment does, coercion or TypeError
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE t (a integer, b varchar(10));
INSERT INTO t VALUES (1, 'uno');
INSERT INTO t VALUES (2, 'dos');
SQL);
$page = <<<'PHP'
class T {
    public int $i = -1;
    public string $str = '';
    public float $f = -1.0;
    public ?array $arr = null;
}
function show(string $what, callable $call) {
    try {
        $r = $call();
        echo "$what: ", var_export($r, true);
    } catch (TypeError $e) {
        echo "$what: TypeError: ", $e->getMessage();
    }
    echo "\n";
}
$o = new T;
$s = daxdb_sesion();

echo "-- the globals\n";
$GLOBALS['daxrc'] = &$o->str;
$GLOBALS['daxsql'] = &$o->i;
show('exec "12"', fn () => daxdb_exec($s, "0", "12"));
echo "daxsql=", var_export($o->i, true), " daxrc=", var_export($o->str, true), "\n";
unset($GLOBALS['daxsql'], $GLOBALS['daxrc']);
$GLOBALS['daxrc'] = &$o->f;
$GLOBALS['daxtxt'] = &$o->i;
$o->i = 7;
show('exec, an error text into int', fn () => daxdb_exec($s, "1", "select * from nope"));
echo "daxtxt=", var_export($o->i, true), " daxrc=", var_export($o->f, true), " (not written after the TypeError)\n";
unset($GLOBALS['daxtxt']);
$GLOBALS['daxsql'] = &$o->i;
show('exec "2.5"', fn () => daxdb_exec($s, "1", "2.5"));
echo "daxsql=", var_export($o->i, true), " daxrc=", var_export($o->f, true), "\n";
unset($GLOBALS['daxsql'], $GLOBALS['daxrc']);

echo "-- row elements\n";
$c = daxdb_exec($s, "0", "select a, b, '2.5' as c from t order by a");
$o->i = -1;
$row = ['a' => null, 'b' => null, 'c' => null];
$row['a'] = &$o->i;
$row['c'] = &$o->f;
show('fetch', function () use ($c, &$row) { return daxdb_fetch($c, $row); });
echo json_encode($row), " i=", var_export($o->i, true), " f=", var_export($o->f, true), "\n";
$row = ['a' => 'old', 'b' => null, 'c' => 'old'];
$row['b'] = &$o->i;
show('fetch, "dos" into int', function () use ($c, &$row) { return daxdb_fetch($c, $row); });
echo json_encode($row), " (a written, c not)\n";
$row = ['a' => null];
$row['a'] = &$o->i;
show('fetch past the end, "" into int', function () use ($c, &$row) { return daxdb_fetch($c, $row); });

echo "-- the array argument\n";
$c = daxdb_exec($s, "0", "select a from t order by a");
show('fetch into ?array null', fn () => daxdb_fetch($c, $o->arr));
echo json_encode($o->arr), "\n";
$o->i = 5;
show('fetch into int', fn () => daxdb_fetch($c, $o->i));
echo "i=", var_export($o->i, true), "\n";
show('diccio into int', fn () => daxdb_diccio($c, $o->i));
$o->arr = null;
show('diccio into ?array null', fn () => daxdb_diccio($c, $o->arr));
echo count($o->arr), " entry\n";
$dic = [0 => null];
$dic[0] = &$o->f;
show('diccio, an entry into float', function () use ($c, &$dic) { return daxdb_diccio($c, $dic); });
PHP;
ketu_each_backend($backends, $page);

echo "== strict_types\n";
ketu_each_backend(['sqlite' => $backends['sqlite']], "declare(strict_types=1);\n" . <<<'PHP'
class T { public int $i = -1; }
$o = new T;
$s = daxdb_sesion();
$GLOBALS['daxsql'] = &$o->i;
try {
    daxdb_exec($s, "0", "12");
} catch (TypeError $e) {
    echo "TypeError: ", $e->getMessage(), "\n";
}
var_dump($o->i);
PHP);
ketu_drop_backends($backends);
?>
--EXPECTF--
== sqlite
-- the globals
exec "12": '1'
daxsql=12 daxrc='1'
exec, an error text into int: TypeError: Cannot assign string to reference held by property T::$i of type int
daxtxt=7 daxrc=-1.0 (not written after the TypeError)

Deprecated: Implicit conversion from float-string "2.5" to int loses precision in %s on line %d
exec "2.5": '1'
daxsql=2 daxrc=1.0
-- row elements
fetch: ''
{"a":1,"b":"uno","c":2.5} i=1 f=2.5
fetch, "dos" into int: TypeError: Cannot assign string to reference held by property T::$i of type int
{"a":"2","b":1,"c":"old"} (a written, c not)
fetch past the end, "" into int: TypeError: Cannot assign string to reference held by property T::$i of type int
-- the array argument
fetch into ?array null: ''
{"a":"1"}
fetch into int: TypeError: Cannot assign array to reference held by property T::$i of type int
i=5
diccio into int: TypeError: Cannot assign array to reference held by property T::$i of type int
diccio into ?array null: ''
1 entry
diccio, an entry into float: TypeError: Cannot assign string to reference held by property T::$f of type float
== postgresql
-- the globals
exec "12": '1'
daxsql=12 daxrc='1'
exec, an error text into int: TypeError: Cannot assign string to reference held by property T::$i of type int
daxtxt=7 daxrc=-1.0 (not written after the TypeError)

Deprecated: Implicit conversion from float-string "2.5" to int loses precision in %s on line %d
exec "2.5": '1'
daxsql=2 daxrc=1.0
-- row elements
fetch: ''
{"a":1,"b":"uno","c":2.5} i=1 f=2.5
fetch, "dos" into int: TypeError: Cannot assign string to reference held by property T::$i of type int
{"a":"2","b":1,"c":"old"} (a written, c not)
fetch past the end, "" into int: TypeError: Cannot assign string to reference held by property T::$i of type int
-- the array argument
fetch into ?array null: ''
{"a":"1"}
fetch into int: TypeError: Cannot assign array to reference held by property T::$i of type int
i=5
diccio into int: TypeError: Cannot assign array to reference held by property T::$i of type int
diccio into ?array null: ''
1 entry
diccio, an entry into float: TypeError: Cannot assign string to reference held by property T::$f of type float
== strict_types
== sqlite
TypeError: Cannot assign string to reference held by property T::$i of type int
int(-1)
