<?php
// A customer's photo: its media type from the customer's row, its bytes sent from the
// FOTO column straight into the response by daxdb_pantalla_grafico. The id reaches SQL
// only as an integer.
declare(strict_types=1);
require __DIR__ . '/layout.php';

$ses = demo_session();
$id = intval($_GET['id'] ?? 0);
$filas = demo_rows(demo_exec($ses, 'SELECT FOTOTIPO FROM MERKO_CLIENTES WHERE IDENTI = ' . $id));
$tipo = $filas[0]['FOTOTIPO'] ?? '';
if (!in_array($tipo, DEMO_FOTO_TIPOS, true)) {
    http_response_code(404);
    header('Content-Type: text/plain; charset=utf-8');
    echo "Sin foto\n";
    exit;
}
header("Content-Type: $tipo");
header('X-Content-Type-Options: nosniff');
header('Cache-Control: private, no-cache');
if (daxdb_pantalla_grafico($ses, 'CLIENTES', 'FOTO', (string)$id, '') !== '0') {
    error_log("foto.php: the photo of customer $id could not be read: $daxtxt");
}
