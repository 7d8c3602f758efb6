--TEST--
Re-entry through destructors: replaced globals, row and dictionary elements and arrays die only after the call, and may call the module
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
ketu_reentry_cases([
    'exec: the replaced $daxsql ends the session' => <<<'PHP'
        $daxsql = new OnDestruct(fn () => daxdb_end($GLOBALS['s']));
        $r = daxdb_exec($s, $c, "select * from nope");
        echo "exec=$r rc=$daxrc txt=", first_line($daxtxt), "\n", "after: ", after(), "\n";
        PHP,
    'exec: the replaced $daxtxt runs a statement on the cursor, after all three globals are set' => <<<'PHP'
        $daxtxt = new OnDestruct(function () {
            echo "in destructor: daxtxt=[", first_line($GLOBALS['daxtxt']), "]\n";
            daxdb_exec($GLOBALS['s'], $GLOBALS['c'], "select a, b from t where a = 2");
        });
        daxdb_exec($s, $c, "select * from nope");
        echo "daxsql=[$daxsql] rc=$daxrc txt=[$daxtxt]\n", "after: ", after(), "\n";
        PHP,
    'exec: exit in the destructor of the replaced $daxrc' => <<<'PHP'
        register_shutdown_function(fn () => print("after: " . after() . "\n"));
        $daxrc = new OnDestruct(function () { daxdb_end($GLOBALS['s']); exit("exit in destructor\n"); });
        daxdb_exec($s, $c, "select b from t");
        PHP,
    'fetch: a replaced element ends the session' => <<<'PHP'
        $row = ['a' => new OnDestruct(fn () => daxdb_end($GLOBALS['s']))];
        $r = daxdb_fetch($c, $row);
        echo "fetch=[$r] ", json_encode($row), "\n", "after: ", after(), "\n";
        PHP,
    'fetch: a replaced element fetches the same cursor into another array' => <<<'PHP'
        $row = ['b' => new OnDestruct(fn () => daxdb_fetch($GLOBALS['c'], $GLOBALS['other']))];
        daxdb_fetch($c, $row);
        echo json_encode($row), " other=", json_encode($other), "\n", "after: ", after(), "\n";
        PHP,
    'fetch: the replaced $row, not an array, runs a statement on the cursor' => <<<'PHP'
        $row = new OnDestruct(fn () => daxdb_exec($GLOBALS['s'], $GLOBALS['c'], "select a, b from t where a = 3"));
        daxdb_fetch($c, $row);
        echo json_encode($row), "\n", "after: ", after(), "\n";
        PHP,
    'fetch: an element bound to a variable is written through, its old object dies after' => <<<'PHP'
        $held = new OnDestruct(fn () => daxdb_end($GLOBALS['s']));
        $row = ['a' => &$held];
        daxdb_fetch($c, $row);
        echo "held=", json_encode($held), " ", json_encode($row), "\n", "after: ", after(), "\n";
        PHP,
    'diccio: a replaced element ends the session' => <<<'PHP'
        $dic = ['1' => new OnDestruct(fn () => daxdb_end($GLOBALS['s']))];
        $r = daxdb_diccio($c, $dic);
        echo "diccio=[$r] ", json_encode($dic), "\n", "after: ", after(), "\n";
        PHP,
    'diccio: the replaced $dic, not an array, runs a statement on the cursor' => <<<'PHP'
        $dic = new OnDestruct(fn () => daxdb_exec($GLOBALS['s'], $GLOBALS['c'], "select b from t where a = 2"));
        daxdb_diccio($c, $dic);
        echo json_encode($dic), "\n", "after: ", after(), "\n";
        PHP,
]);
?>
--EXPECT--
== exec: the replaced $daxsql ends the session
exec=1 rc=1 txt=Error: SQLExecDirect
after: ended fetch=[12]
== exec: the replaced $daxtxt runs a statement on the cursor, after all three globals are set
in destructor: daxtxt=[Error: SQLExecDirect]
daxsql=[select a, b from t where a = 2] rc=0 txt=[]
after: open fetch=[] {"a":"2","b":"dos"}
== exec: exit in the destructor of the replaced $daxrc
exit in destructor
after: ended fetch=[12]
== fetch: a replaced element ends the session
fetch=[] {"a":"1","b":"uno"}
after: ended fetch=[12]
== fetch: a replaced element fetches the same cursor into another array
{"b":"uno","a":"1"} other={"a":"2","b":"dos"}
after: open fetch=[] {"a":"3","b":"tres"}
== fetch: the replaced $row, not an array, runs a statement on the cursor
{"a":"1","b":"uno"}
after: open fetch=[] {"a":"3","b":"tres"}
== fetch: an element bound to a variable is written through, its old object dies after
held="1" {"a":"1","b":"uno"}
after: ended fetch=[12]
== diccio: a replaced element ends the session
diccio=[] {"1":"b~A~10","0":"a~N~10"}
after: ended fetch=[12]
== diccio: the replaced $dic, not an array, runs a statement on the cursor
["a~N~10","b~A~10"]
after: open fetch=[] {"b":"dos"}
