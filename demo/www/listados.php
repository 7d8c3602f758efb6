<?php
// Listing search: the printed reports of demo/listados searched with daxdb_search_ini,
// daxdb_search_file and daxdb_search_close; each matching line comes back as an HTML
// fragment (the module escapes the listing's text and marks the matches).
declare(strict_types=1);
require __DIR__ . '/layout.php';

$dir = dirname(__DIR__) . '/listados';
$listados = [
    'ventas_2024.txt' => 'Ventas por cliente 2024 (una hoja por trimestre)',
    'pedidos_pendientes.txt' => 'Pedidos pendientes (66 líneas por hoja)',
    'comunicado_0412.txt' => 'Comunicado 0412 a las delegaciones',
];
$q = isset($_GET['q']) ? (string)$_GET['q'] : '';
$mayus = isset($_GET['mayus']) ? 'N' : 'S';   // 'N': without regard to case
$elegido = isset($_GET['listado']) && isset($listados[$_GET['listado']]) ? (string)$_GET['listado'] : '';

$ses = demo_session();
$resultados = [];
$total = 0;
if ($q !== '') {
    // One output file per session under the module's tmp/, searched listing by listing.
    $salida = getenv('WWW_ROOT') . "/tmp/busqueda_$ses.html";
    foreach ($listados as $fichero => $titulo) {
        if ($elegido !== '' && $fichero !== $elegido) continue;
        daxdb_search_ini($ses, $salida);
        daxdb_search_file($ses, "$dir/$fichero", $q, '0', $mayus, '0', '1');
        $n = (int)daxdb_search_close($ses);
        $lineas = [];
        foreach (file($salida, FILE_IGNORE_NEW_LINES) ?: [] as $linea) {
            [$hoja, $html] = array_pad(explode('~', $linea, 2), 2, '');
            $lineas[] = [$hoja, $html];
        }
        $resultados[$fichero] = ['titulo' => $titulo, 'n' => $n, 'lineas' => $lineas];
        $total += $n;
    }
    @unlink($salida);
}

demo_header('Listados', 'listados.php');
?>
<div class="title">
  <h1>Búsqueda en listados</h1>
  <div class="cards">
    <div class="card"><span class="k">Listados</span><span class="v"><?= count($listados) ?></span></div>
    <div class="card"><span class="k">Líneas encontradas</span><span class="v" id="num-lineas"><?= $q === '' ? '–' : $total ?></span></div>
  </div>
</div>

<form class="search panel" method="get" action="listados.php">
  <label>Buscar <input type="search" name="q" id="q" value="<?= h($q) ?>" placeholder="Valencia, o Girona*PENDIENTE" autofocus></label>
  <label>en <select name="listado">
    <option value="">todos los listados</option>
<?php foreach ($listados as $fichero => $titulo): ?>
    <option value="<?= h($fichero) ?>"<?= $fichero === $elegido ? ' selected' : '' ?>><?= h($titulo) ?></option>
<?php endforeach; ?>
  </select></label>
  <label class="check"><input type="checkbox" name="mayus" value="N"<?= $mayus === 'N' ? ' checked' : '' ?>> sin distinguir mayúsculas</label>
  <button type="submit">Buscar</button>
  <p class="lead">Una palabra, o varias separadas por <code>*</code> que deben aparecer en ese orden.</p>
</form>

<?php foreach ($resultados as $fichero => $r): ?>
<section class="panel listado" id="<?= h(basename($fichero, '.txt')) ?>">
  <h2><?= h($r['titulo']) ?> <span class="badge"><?= $r['n'] ?></span></h2>
<?php if (!$r['lineas']): ?>
  <p class="empty">No hay líneas con «<?= h($q) ?>».</p>
<?php else: ?>
  <table class="grid hits">
    <thead><tr><th class="num">Hoja</th><th>Línea</th></tr></thead>
    <tbody>
<?php foreach ($r['lineas'] as [$hoja, $html]): ?>
      <tr><td class="num"><?= h($hoja) ?></td><td class="linea"><?= $html /* built and escaped by the module */ ?></td></tr>
<?php endforeach; ?>
    </tbody>
  </table>
<?php endif; ?>
</section>
<?php endforeach; ?>
<?php
demo_footer($ses, ['buscado' => $q === '' ? '—' : $q]);
demo_end();
