<?php
// All orders with their customer (a join), and the totals by state on a second cursor.
declare(strict_types=1);
require __DIR__ . '/layout.php';

$ses = demo_session();

$cur_estados = demo_exec($ses, 'SELECT ESTADO, COUNT(*) AS PEDIDOS, SUM(IMPORTE) AS IMPORTE'
    . ' FROM MERKO_PEDIDOS GROUP BY ESTADO ORDER BY ESTADO');
$estados = $daxtxt === '' ? demo_rows($cur_estados) : [];

$cursor = demo_exec($ses, 'SELECT p.NUMERO AS NUMERO, p.FECHA AS FECHA, c.IDENTI AS CLIENTE, c.NOMBRE AS NOMBRE,'
    . ' p.ESTADO AS ESTADO, p.IMPORTE AS IMPORTE'
    . ' FROM MERKO_PEDIDOS p INNER JOIN MERKO_CLIENTES c ON c.IDENTI = p.CLIENTE'
    . ' ORDER BY p.FECHA DESC, p.NUMERO DESC');
$ok = $cursor !== '' && $daxtxt === '';
$sent = $daxsql;
$pedidos = $ok ? demo_rows($cursor) : [];

demo_header(t('titulo.pedidos', 'Pedidos'), 'pedidos.php');
?>
<div class="title">
  <h1>Pedidos de venta</h1>
  <div class="cards">
<?php foreach ($estados as $e): ?>
    <div class="card"><span class="k"><?= h($e['ESTADO']) ?> · <?= h($e['PEDIDOS']) ?></span><span class="v"><?= h(euros($e['IMPORTE'])) ?></span></div>
<?php endforeach; ?>
  </div>
</div>
<?php if (!$ok): demo_result_box('No se pudo leer la lista de pedidos'); else: ?>
<table class="grid" id="pedidos">
  <thead><tr><th>Número</th><th>Fecha</th><th>Cliente</th><th>Estado</th><th class="num">Importe</th></tr></thead>
  <tbody>
<?php foreach ($pedidos as $p): ?>
    <tr<?= $p['ESTADO'] === 'Anulado' ? ' class="anulado"' : '' ?>>
      <td><code><?= h($p['NUMERO']) ?></code></td>
      <td><?= h(fecha($p['FECHA'])) ?></td>
      <td><a href="cliente.php?id=<?= intval($p['CLIENTE']) ?>"><?= h($p['NOMBRE']) ?></a></td>
      <td><span class="estado <?= h(strtolower($p['ESTADO'])) ?>"><?= h($p['ESTADO']) ?></span></td>
      <td class="num"><?= h(euros($p['IMPORTE'])) ?></td>
    </tr>
<?php endforeach; ?>
  </tbody>
</table>
<?php endif; ?>
<p class="sql"><span>SQL</span> <code id="sql"><?= h((string)$sent) ?></code></p>
<?php
demo_footer($ses, ['cursores' => "$cur_estados $cursor"]);
demo_end();
