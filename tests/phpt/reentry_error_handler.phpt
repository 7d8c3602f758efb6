--TEST--
Re-entry through an error handler: the module's warnings and the deprecations of typed references may call the module, which ends the session only when the call returns
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$handler = <<<'PHP'
    set_error_handler(function (int $no, string $message) {
        echo "  handler: $message\n";
        reenter();
        echo "  nested exec: ", $GLOBALS['nested'] === $GLOBALS['c'] ? "ran on the cursor" : $GLOBALS['nested'], "\n";
        return true;
    });
    PHP;
ketu_reentry_cases([
    'each session function warned of a session that is too long' => $handler . <<<'PHP'
        $calls = [
            'daxdb_end' => fn ($x) => daxdb_end($x),
            'daxdb_informa' => fn ($x) => daxdb_informa($x, 'N', 'V', ''),
            'daxdb_revisa' => fn ($x) => daxdb_revisa($x),
            'daxdb_entorno' => fn ($x) => daxdb_entorno($x),
            'daxdb_valor' => fn ($x) => daxdb_valor($x, 'N'),
            'daxdb_entolocal' => fn ($x) => daxdb_entolocal($x, 'N'),
            'daxdb_usuario' => fn ($x) => daxdb_usuario($x),
            'daxdb_idioma' => fn ($x) => daxdb_idioma($x),
            'daxdb_daxbase' => fn ($x) => daxdb_daxbase($x, 'T'),
            'daxdb_exec' => fn ($x) => daxdb_exec($x, $GLOBALS['c'], 'select 1'),
        ];
        foreach ($calls as $name => $call) {
            reopen();
            $r = $call('12345678901');
            echo "$name: ", var_export($r, true), ", after: ", after(), "\n";
        }
        PHP,
    'daxdb_informa warned of a value that is too long' => $handler . <<<'PHP'
        var_dump(daxdb_informa($s, 'N', str_repeat('v', 8001), ''));
        echo "after: ", after(), "\n";
        PHP,
    'exec: a typed $daxsql deprecates the value; the handler drops the reference' => $handler . <<<'PHP'
        $o = new Typed;
        $GLOBALS['daxsql'] = &$o->n;
        set_error_handler(function (int $no, string $message) {
            echo "  handler: $message\n";
            unset($GLOBALS['daxsql']);
            reenter();
            return true;
        });
        daxdb_exec($s, $c, "1.5");
        echo "n=$o->n daxsql=[$daxsql] rc=$daxrc txt=", first_line($daxtxt), "\n", "after: ", after(), "\n";
        PHP,
    'fetch: a typed element deprecates the value; the rest of the row is the row fetched' => $handler . <<<'PHP'
        daxdb_exec($s, $c, "select '2.5' as x, b from t order by a");
        $o = new Typed;
        $row = ['x' => 0, 'b' => ''];
        $row['x'] = &$o->n;
        $r = daxdb_fetch($c, $row);
        echo "fetch=[$r] n=$o->n ", json_encode($row), "\n", "after: ", after(), "\n";
        PHP,
    'exit in the handler while the release waits' => <<<'PHP'
        register_shutdown_function(fn () => print("after: " . after() . "\n"));
        set_error_handler(function () { reenter(); exit("exit in handler\n"); });
        daxdb_valor('12345678901', 'N');
        PHP,
]);

ketu_reentry_cases([
    'a fatal error while a fiber holds a call suspended: daxdb_end waits, the end of the request does it' => <<<'PHP'
        $o = new Typed;
        $fiber = new Fiber(function () use ($o) {
            set_error_handler(function () { Fiber::suspend(); return true; });
            $GLOBALS['daxsql'] = &$o->n;
            daxdb_exec($GLOBALS['s'], $GLOBALS['c'], "1.5");
        });
        $fiber->start();
        var_dump(daxdb_end($s));
        echo "after: ", after(), "\n";
        trigger_error("stop", E_USER_ERROR);
        PHP,
], ['entorno.ini' => sprintf("%-18s%s\n", 'WWW_TEST', '1')], function (string $name, string $root) {
    echo "releases in the session log: ", substr_count(ketu_tmp($root, 'f1.log'), "Libera 1."), "\n";
});
?>
--EXPECTF--
== each session function warned of a session that is too long
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_end: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_informa: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_revisa: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_entorno: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_valor: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_entolocal: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_usuario: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_idioma: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_daxbase: false, after: ended fetch=[12]
  handler: Sesion pasa de la maxima longitud
  nested exec: ran on the cursor
daxdb_exec: false, after: ended fetch=[12]
== daxdb_informa warned of a value that is too long
  handler: daxdb_informa. Longitud de valor supera 8000
  nested exec: ran on the cursor
bool(false)
after: ended fetch=[12]
== exec: a typed $daxsql deprecates the value; the handler drops the reference
  handler: Implicit conversion from float-string "1.5" to int loses precision
n=1 daxsql=[select a, b from t where a = 3] rc=1 txt=Error: SQLExecDirect
after: ended fetch=[12]
== fetch: a typed element deprecates the value; the rest of the row is the row fetched
  handler: Implicit conversion from float-string "2.5" to int loses precision
  nested exec: ran on the cursor
fetch=[] n=2 {"x":2,"b":"uno"}
after: ended fetch=[12]
== exit in the handler while the release waits
exit in handler
after: ended fetch=[12]
== a fatal error while a fiber holds a call suspended: daxdb_end waits, the end of the request does it
bool(true)
after: open fetch=[10]

Fatal error: stop in %s on line %d
rc=255
releases in the session log: 1
