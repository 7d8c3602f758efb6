<?php
// A statement that fails on purpose (the demo database has no MERKO_FACTURAS), what
// the module reports in $daxsql, $daxtxt and $daxrc, and the entry it appended to
// <WWW_ROOT>/tmp/sql.log.
declare(strict_types=1);
require __DIR__ . '/layout.php';

$ses = demo_session();
$cursor = demo_exec($ses, 'SELECT CODIGO, NOMBRE, IMPORTE FROM MERKO_FACTURAS WHERE IMPORTE > 0 ORDER BY CODIGO');
$fila = [];
$fetch = $cursor !== '' ? daxdb_fetch($cursor, $fila) : '';

// The last entry of sql.log: entries begin with a line of the date and dashes.
$log = '';
$n_log = $n_dateformat = 0;
$root = getenv('WWW_ROOT');
if (is_string($root) && is_readable("$root/tmp/sql.log")) {
    $entries = preg_split('/^(?=\S+ \S+ -{10,})/m', (string)file_get_contents("$root/tmp/sql.log"), -1, PREG_SPLIT_NO_EMPTY);
    $log = trim((string)end($entries));
    $n_log = count($entries);
    $n_dateformat = count(preg_grep('/^sql: set dateformat /m', $entries));
}

demo_header('Errores SQL', 'error.php');
?>
<div class="title"><h1>Errores SQL</h1></div>
<p class="lead">Esta página ejecuta a propósito una sentencia sobre una tabla que no existe.
<code>daxdb_exec</code> devuelve igualmente el número de cursor y deja el resultado en las variables globales;
después, <code>daxdb_fetch</code> sobre ese cursor responde <code>"10"</code> (no hay fila).</p>
<?php demo_result_box('La sentencia ha fallado'); ?>
<section class="panel">
  <h2>Cursor</h2>
  <dl class="ficha">
    <dt>daxdb_exec devolvió</dt><dd><code id="cursor"><?= h($cursor) ?></code></dd>
    <dt>daxdb_fetch devolvió</dt><dd><code id="fetch"><?= h(var_export($fetch, true)) ?></code></dd>
  </dl>
</section>
<?php if ($log !== ''): ?>
<section class="panel">
  <h2>Última entrada de <code>tmp/sql.log</code></h2>
  <pre class="log" id="sqllog"><?= h($log) ?></pre>
  <p class="lead">El fichero tiene <?= $n_log ?> entradas. <?= $n_dateformat ?> de ellas son
  <code>set dateformat dmy</code>: el módulo lo envía al abrir cada cursor (es una orden de SQL Server)
  y SQLite no la entiende; el error se anota y el cursor sigue adelante.</p>
</section>
<?php endif; ?>
<?php
demo_footer($ses, ['cursor' => $cursor]);
demo_end();
