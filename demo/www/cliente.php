<?php
// One customer and its orders: the customer on one cursor, the orders on a second.
// The id reaches SQL only as an integer.
declare(strict_types=1);
require __DIR__ . '/layout.php';

$ses = demo_session();
$id = intval($_GET['id'] ?? 0);

// A photo sent with the form goes into the customer's FOTO column, straight from the
// uploaded file; only images of the known types, up to 2 MB, are taken.
$aviso = '';
if (($_SERVER['REQUEST_METHOD'] ?? '') === 'POST') {
    $f = $_FILES['foto'] ?? null;
    $info = is_array($f) && ($f['error'] ?? -1) === UPLOAD_ERR_OK && is_uploaded_file($f['tmp_name'])
        && $f['size'] > 0 && $f['size'] <= 2 << 20 ? @getimagesize($f['tmp_name']) : false;
    $tipo = $info ? (DEMO_FOTO_TIPOS[$info[2]] ?? '') : '';
    if ($tipo === '') {
        $aviso = 'La foto debe ser una imagen JPEG, PNG, GIF o WebP de hasta 2 MB.';
    } elseif (daxdb_graba_grafico($ses, 'CLIENTES', 'FOTO', (string)$id, $f['tmp_name'], '') !== '0') {
        $aviso = 'No se pudo guardar la foto: ' . $daxtxt;
    } else {
        demo_exec($ses, 'UPDATE MERKO_CLIENTES SET FOTOTIPO = ' . sql_text($tipo) . ' WHERE IDENTI = ' . $id);
        header("Location: cliente.php?id=$id#foto", true, 303);
        exit;
    }
}

$cur_cliente = demo_exec($ses, 'SELECT IDENTI, CODIGO, NIF, NOMBRE, CIUDAD, TELEFONO, SALDO, ALTA, FOTOTIPO'
    . ' FROM MERKO_CLIENTES WHERE IDENTI = ' . $id);
$ok = $cur_cliente !== '' && $daxtxt === '';
$filas = $ok ? demo_rows($cur_cliente) : [];
$cliente = $filas[0] ?? null;

$pedidos = [];
$cur_pedidos = '';
if ($cliente !== null) {
    $cur_pedidos = demo_exec($ses, 'SELECT NUMERO, FECHA, IMPORTE, ESTADO, OBSERVA FROM MERKO_PEDIDOS'
        . ' WHERE CLIENTE = ' . $id . ' ORDER BY FECHA DESC, NUMERO DESC');
    $ok = $cur_pedidos !== '' && $daxtxt === '';
    $pedidos = $ok ? demo_rows($cur_pedidos) : [];
}
$sent = $daxsql;

$total = 0.0;
$pendiente = 0.0;
foreach ($pedidos as $p) {
    if ($p['ESTADO'] !== 'Anulado') {
        $total += (float)$p['IMPORTE'];
    }
    if ($p['ESTADO'] === 'Pendiente') {
        $pendiente += (float)$p['IMPORTE'];
    }
}

if ($ok && $cliente === null) {
    http_response_code(404);
}
demo_header($cliente['NOMBRE'] ?? 'Cliente', 'index.php');
?>
<p class="crumbs"><a href="index.php">Clientes</a> › <?= $cliente ? h($cliente['CODIGO']) : 'cliente ' . $id ?></p>
<?php if (!$ok): demo_result_box('No se pudo leer el cliente'); ?>
<?php elseif ($cliente === null): ?>
<div class="box" id="no-encontrado"><h2>Cliente no encontrado</h2><p>No hay ningún cliente con el identificador <?= $id ?>.</p></div>
<?php else: ?>
<div class="title">
  <h1 id="nombre"><?= h($cliente['NOMBRE']) ?></h1>
  <div class="cards">
    <div class="card"><span class="k">Saldo</span><span class="v<?= (float)$cliente['SALDO'] < 0 ? ' neg' : '' ?>"><?= h(euros($cliente['SALDO'])) ?></span></div>
    <div class="card"><span class="k">Pedidos</span><span class="v" id="num-pedidos"><?= count($pedidos) ?></span></div>
    <div class="card"><span class="k">Pendiente de servir</span><span class="v"><?= h(euros((string)$pendiente)) ?></span></div>
  </div>
</div>

<section class="panel">
  <h2>Ficha</h2>
  <dl class="ficha" id="ficha">
    <dt>Código</dt><dd><code><?= h($cliente['CODIGO']) ?></code></dd>
    <dt>NIF</dt><dd><?= h($cliente['NIF']) ?></dd>
    <dt>Ciudad</dt><dd><?= h($cliente['CIUDAD']) ?></dd>
    <dt>Teléfono</dt><dd><?= h($cliente['TELEFONO']) ?></dd>
    <dt>Alta</dt><dd><?= h(fecha($cliente['ALTA'])) ?></dd>
    <dt>Identificador</dt><dd><?= h($cliente['IDENTI']) ?></dd>
  </dl>
</section>

<section class="panel" id="panel-foto">
  <h2>Foto</h2>
<?php if ($cliente['FOTOTIPO'] !== ''): ?>
  <img id="foto" src="foto.php?id=<?= $id ?>" alt="Foto de <?= h($cliente['NOMBRE']) ?>" style="max-width: 240px; max-height: 240px">
<?php else: ?>
  <p class="empty" id="sin-foto">Este cliente no tiene foto.</p>
<?php endif; ?>
<?php if ($aviso !== ''): ?>
  <p class="box error" id="foto-aviso"><?= h($aviso) ?></p>
<?php endif; ?>
  <form method="post" enctype="multipart/form-data" action="cliente.php?id=<?= $id ?>" id="foto-form">
    <input type="file" name="foto" id="foto-fichero" accept="image/jpeg,image/png,image/gif,image/webp">
    <button type="submit" id="foto-subir">Subir foto</button>
  </form>
</section>

<section class="panel">
  <h2>Pedidos</h2>
  <table class="grid" id="pedidos">
    <thead><tr><th>Número</th><th>Fecha</th><th>Estado</th><th>Observaciones</th><th class="num">Importe</th></tr></thead>
    <tbody>
<?php foreach ($pedidos as $p): ?>
      <tr<?= $p['ESTADO'] === 'Anulado' ? ' class="anulado"' : '' ?>>
        <td><code><?= h($p['NUMERO']) ?></code></td>
        <td><?= h(fecha($p['FECHA'])) ?></td>
        <td><span class="estado <?= h(strtolower($p['ESTADO'])) ?>"><?= h($p['ESTADO']) ?></span></td>
        <td><?= h($p['OBSERVA']) ?></td>
        <td class="num"><?= h(euros($p['IMPORTE'])) ?></td>
      </tr>
<?php endforeach; ?>
<?php if (!$pedidos): ?>
      <tr><td colspan="5" class="empty">Este cliente no tiene pedidos.</td></tr>
<?php endif; ?>
    </tbody>
    <tfoot><tr><td colspan="4">Total (sin anulados)</td><td class="num" id="total"><?= h(euros((string)$total)) ?></td></tr></tfoot>
  </table>
</section>
<?php endif; ?>

<p class="sql"><span>SQL</span> <code id="sql"><?= h((string)$sent) ?></code></p>
<?php
demo_footer($ses, ['cursores' => trim($cur_cliente . ' ' . $cur_pedidos)]);
demo_end();
