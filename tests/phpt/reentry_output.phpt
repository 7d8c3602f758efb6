--TEST--
Re-entry through an output callback: every message the module prints into the page may run page code that calls the module
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
// The page's output goes through a callback that calls the module back at the first
// piece of output of the call under test.
$callback = <<<'PHP'
    function through_callback(callable $call) {
        $ran = false;
        ob_start(function (string $buffer) use (&$ran) {
            if (!$ran && $buffer !== '') {
                $ran = true;
                reenter();
            }
            return $buffer;
        }, 1);
        $r = $call();
        ob_end_flush();
        echo "\n";
        return $r;
    }
    PHP;
ketu_reentry_cases([
    'each function that prints a message' => $callback . <<<'PHP'
        reopen();
        $other = daxdb_sesion();
        $others_cursor = daxdb_exec($other, "0", "select 1");
        $calls = [
            'daxdb_end' => fn () => daxdb_end("99"),
            'daxdb_informa' => fn () => daxdb_informa("99", 'N', 'V', ''),
            'daxdb_revisa' => fn () => daxdb_revisa("99"),
            'daxdb_entorno' => fn () => daxdb_entorno("99"),
            'daxdb_valor' => fn () => daxdb_valor("99", 'N'),
            'daxdb_entolocal' => fn () => daxdb_entolocal("99", 'N'),
            'daxdb_usuario' => fn () => daxdb_usuario("99"),
            'daxdb_idioma' => fn () => daxdb_idioma("99"),
            'daxdb_daxbase' => fn () => daxdb_daxbase("99", 'T'),
            'daxdb_exec, a cursor outside the table' => fn () => daxdb_exec($GLOBALS['s'], "99999", 'select 1'),
            'daxdb_exec, a cursor of another session' => fn () => daxdb_exec($GLOBALS['s'], $others_cursor, 'select 1'),
            'daxdb_fetch, cursor 0' => fn () => daxdb_fetch("0", $row),
            'daxdb_fetch, a free cursor' => fn () => daxdb_fetch("50", $row),
            'daxdb_diccio, cursor 0' => fn () => daxdb_diccio("0", $dic),
            'daxdb_diccio, a free cursor' => fn () => daxdb_diccio("50", $dic),
            'kdaxinfo' => fn () => kdaxinfo(),
        ];
        foreach ($calls as $name => $call) {
            reopen();
            $r = through_callback($call);
            echo "$name: ", var_export($r, true), ", after: ", after(), "\n";
        }
        PHP,
    'daxdb_sesion, whose session log cannot be opened' => $callback . <<<'PHP'
        mkdir(getenv('WWW_ROOT') . '/tmp/f2.log');
        $new = through_callback(fn () => daxdb_sesion());
        echo "new=$new, after: ", after(), "\n";
        PHP,
    'exit in the callback while the release waits' => <<<'PHP'
        register_shutdown_function(fn () => print("after: " . after() . "\n"));
        ob_start(function (string $buffer) {
            if ($buffer !== '') {
                daxdb_end($GLOBALS['s']);
                exit();
            }
            return $buffer;
        }, 1);
        kdaxinfo();
        echo "not reached\n";
        PHP,
    'daxdb_killdll flushes through the callback, which calls the module' => <<<'PHP'
        ob_start(fn (string $buffer) => $buffer . "[end=" . var_export(daxdb_end($GLOBALS['s']), true) . "]\n");
        echo "page text ";
        daxdb_killdll();
        PHP,
], ['entorno.ini' => sprintf("%-18s%s\n", 'WWW_TEST', '1')]);
ketu_reentry_cases([
    'daxdb_exec with no cursor free' => $callback . <<<'PHP'
        $r = through_callback(fn () => daxdb_exec($s, "0", 'select 1'));
        echo "exec=$r, after: ", after(), "\n";
        PHP,
], ['entorno.ini' => sprintf("%-18s%s\n", 'WWW_CURSOR', '2')]);
?>
--EXPECTF--
== each function that prints a message
daxdb_end - conexion (99) no esta usada.<br>
daxdb_end: true, after: ended fetch=[12]
daxdb_informa - conexion (99) no esta usada.<br>
daxdb_informa: false, after: ended fetch=[12]
daxdb_revisa - conexion (99) no esta usada.<br>
daxdb_revisa: NULL, after: ended fetch=[12]
daxdb_entorno - conexion (99) no esta usada.<br>
daxdb_entorno: NULL, after: ended fetch=[12]
daxdb_valor - conexion (99) no esta usada.<br>
daxdb_valor: '', after: ended fetch=[12]
daxdb_entolocal - conexion (99) no esta usada.<br>
daxdb_entolocal: '', after: ended fetch=[12]
daxdb_usuario - conexion (99) no esta usada.<br>
daxdb_usuario: '', after: ended fetch=[12]
daxdb_idioma - conexion (99) no esta usada.<br>
daxdb_idioma: '', after: ended fetch=[12]
daxdb_daxbase - conexion (99) no esta usada.<br>
daxdb_daxbase: '0', after: ended fetch=[12]
Cursor incorrecto de entrada (99999)

daxdb_exec, a cursor outside the table: '0', after: ended fetch=[12]
Cursor1 (3) no corresponde al proceso (14)

daxdb_exec, a cursor of another session: '0', after: ended fetch=[12]
daxdb_fetch. Cursor incorrecto a 0.
<br>
daxdb_fetch, cursor 0: '11', after: ended fetch=[12]
daxdb_fetch. Cursor2 (50) no corresponde al proceso (0)

daxdb_fetch, a free cursor: '12', after: ended fetch=[12]
daxdb_fetch. Cursor incorrecto a 0.
<br>
daxdb_diccio, cursor 0: '11', after: ended fetch=[12]
daxdb_fetch. Cursor2 (50) no corresponde al proceso (0)

daxdb_diccio, a free cursor: '12', after: ended fetch=[12]
KETU_INFO. Hola mundo entero 1 ***TEST***<br>

kdaxinfo: NULL, after: ended fetch=[12]
== daxdb_sesion, whose session log cannot be opened
Error apertura: %s/tmp/f2.log errno=22

new=2, after: ended fetch=[12]
ketu: %s/tmp/f2.log is not a regular file; nothing is written to it
== exit in the callback while the release waits
KETU_INFO. Hola mundo entero 1 ***TEST***<br>
after: ended fetch=[12]
== daxdb_killdll flushes through the callback, which calls the module
page text [end=true]
ketu: 

%d/%d/%d %d:%d:%d ------------------------------------------------------------------------
daxdb_killdll. Alguien llama daxdb_killdll. Reboot iis.
rc=1
== daxdb_exec with no cursor free
No existen cursores diponibles.<br>
exec=0, after: ended fetch=[12]
