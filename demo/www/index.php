<?php
// Customer list: one session, one cursor for the cities, one for the customers, the
// column dictionary of the customer cursor in the footer.
declare(strict_types=1);
require __DIR__ . '/layout.php';

$ses = demo_session();

// The cities, for the filter; ?ciudad=N picks the N-th of them (a number, never text).
$cur_ciudades = demo_exec($ses, 'SELECT CIUDAD, COUNT(*) AS CLIENTES FROM MERKO_CLIENTES GROUP BY CIUDAD ORDER BY CIUDAD');
$ciudades = demo_rows($cur_ciudades);
$elegida = isset($_GET['ciudad']) ? intval($_GET['ciudad']) : -1;
$ciudad = $ciudades[$elegida]['CIUDAD'] ?? null;

$sql = 'SELECT c.IDENTI AS IDENTI, c.CODIGO AS CODIGO, c.NOMBRE AS NOMBRE, c.CIUDAD AS CIUDAD,'
     . ' c.SALDO AS SALDO, c.ALTA AS ALTA, COUNT(p.IDENTI) AS PEDIDOS'
     . ' FROM MERKO_CLIENTES c LEFT JOIN MERKO_PEDIDOS p ON p.CLIENTE = c.IDENTI'
     . ($ciudad !== null ? ' WHERE c.CIUDAD = ' . sql_text($ciudad) : '')
     . ' GROUP BY c.IDENTI, c.CODIGO, c.NOMBRE, c.CIUDAD, c.SALDO, c.ALTA'
     . ' ORDER BY c.NOMBRE';
$cursor = demo_exec($ses, $sql);
$ok = $cursor !== '' && $daxtxt === '';
$sent = $daxsql;
$clientes = $ok ? demo_rows($cursor) : [];
$dic = [];
if ($cursor !== '') {
    daxdb_diccio($cursor, $dic);
}

$saldo = 0.0;
foreach ($clientes as $c) {
    $saldo += (float)$c['SALDO'];
}

demo_header(t('titulo.clientes', 'Clientes'), 'index.php');
?>
<div class="title">
  <h1 id="titulo"><?= h(t('titulo.clientes', 'Clientes')) ?><?= $ciudad !== null ? ' de ' . h($ciudad) : '' ?></h1>
  <div class="cards">
    <div class="card"><span class="k">Clientes</span><span class="v" id="num-clientes"><?= count($clientes) ?></span></div>
    <div class="card"><span class="k">Saldo total</span><span class="v"><?= h(euros((string)$saldo)) ?></span></div>
  </div>
</div>

<nav class="filter" aria-label="Ciudad">
  <a href="index.php"<?= $ciudad === null ? ' class="active"' : '' ?>>Todas</a>
<?php foreach ($ciudades as $i => $c): ?>
  <a href="index.php?ciudad=<?= $i ?>"<?= $i === $elegida ? ' class="active"' : '' ?>><?= h($c['CIUDAD']) ?> <span class="badge"><?= h($c['CLIENTES']) ?></span></a>
<?php endforeach; ?>
</nav>

<?php if (!$ok): demo_result_box('No se pudo leer la lista de clientes'); else: ?>
<table class="grid" id="clientes">
  <thead>
    <tr><th>Código</th><th>Nombre</th><th>Ciudad</th><th class="num">Pedidos</th><th class="num">Saldo</th><th>Alta</th></tr>
  </thead>
  <tbody>
<?php foreach ($clientes as $c): ?>
    <tr>
      <td><code><?= h($c['CODIGO']) ?></code></td>
      <td><a href="cliente.php?id=<?= intval($c['IDENTI']) ?>"><?= h($c['NOMBRE']) ?></a></td>
      <td><?= h($c['CIUDAD']) ?></td>
      <td class="num"><?= h($c['PEDIDOS']) ?></td>
      <td class="num<?= (float)$c['SALDO'] < 0 ? ' neg' : '' ?>"><?= h(euros($c['SALDO'])) ?></td>
      <td><?= h(fecha($c['ALTA'])) ?></td>
    </tr>
<?php endforeach; ?>
<?php if (!$clientes): ?>
    <tr><td colspan="6" class="empty">No hay clientes.</td></tr>
<?php endif; ?>
  </tbody>
</table>
<?php endif; ?>

<p class="sql"><span>SQL</span> <code id="sql"><?= h((string)$sent) ?></code></p>
<?php
demo_footer($ses, ['cursor' => $cursor, 'columnas' => count($dic)], $dic);
demo_end();
