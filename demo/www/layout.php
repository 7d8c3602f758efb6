<?php
// Shared parts of the demo pages: escaping and formatting, the signed-in user and the
// language, the page's ketu session, the texts through daxdb_tradu, the rows of a
// cursor, and the frame (header, navigation, footer).
declare(strict_types=1);

// The signed-in user and the chosen language live in PHP's own session; each page
// still opens and ends its ketu session.
session_start(['cookie_httponly' => true, 'cookie_samesite' => 'Lax', 'use_strict_mode' => true]);
const DEMO_IDIOMAS = ['ES' => 'Español', 'IN' => 'English', 'FR' => 'Français', 'CA' => 'Català'];
if (isset($_GET['idioma']) && is_string($_GET['idioma']) && isset(DEMO_IDIOMAS[$_GET['idioma']])) {
    $_SESSION['idioma'] = $_GET['idioma'];
}

function demo_idioma(): string
{
    return $_SESSION['idioma'] ?? 'ES';
}

// Everything printed from the database or the request goes through h().
function h(?string $s): string
{
    return htmlspecialchars((string)$s, ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML5, 'UTF-8');
}

// "1250.4" -> "1.250,40 €"
function euros(string $v): string
{
    return $v === '' ? '' : number_format((float)$v, 2, ',', '.') . ' €';
}

// "2024-03-15" -> "15/03/2024"
function fecha(string $v): string
{
    return preg_match('/^(\d{4})-(\d{2})-(\d{2})/', $v, $m) ? "$m[3]/$m[2]/$m[1]" : $v;
}

// A text value as an SQL literal (quotes doubled), for values that come from the
// database itself; request input never reaches SQL as text.
function sql_text(string $v): string
{
    return "'" . str_replace("'", "''", $v) . "'";
}

// The media types of the photos the demo keeps, by the image type PHP detects.
const DEMO_FOTO_TIPOS = [IMAGETYPE_JPEG => 'image/jpeg', IMAGETYPE_PNG => 'image/png',
                         IMAGETYPE_GIF => 'image/gif', IMAGETYPE_WEBP => 'image/webp'];

$demo_session = null;

// Opens the page's working session and stores the page address (the error log
// shows it). A page that stops early still releases its session at shutdown.
function demo_session(): string
{
    global $demo_session;
    $ses = daxdb_sesion();
    if (!is_string($ses) || (int)$ses <= 0) {
        http_response_code(503);
        demo_header('Sin sesión', '');
        echo '<div class="box error"><h2>No hay sesión libre</h2><p>daxdb_sesion() devolvió ',
            h(var_export($ses, true)), '.</p></div>';
        demo_footer(null);
        exit;
    }
    $demo_session = $ses;
    daxdb_informa($ses, 'REQUEST_URI', (string)($_SERVER['REQUEST_URI'] ?? ''), '');
    // The language daxdb_tradu answers in.
    daxdb_informa($ses, 'DAXIDIOMA', demo_idioma(), '');
    register_shutdown_function('demo_end');
    return $ses;
}

// A page text in the session's language (the Spanish text when there is no translation).
function t(string $clave, string $texto): string
{
    global $demo_session;
    $traducido = $demo_session !== null ? daxdb_tradu($demo_session, $clave, $texto) : false;
    return is_string($traducido) ? $traducido : $texto;
}

// Releases the session (with its cursors); called at the end of each page.
function demo_end(): void
{
    global $demo_session;
    if ($demo_session !== null) {
        daxdb_end($demo_session);
        $demo_session = null;
    }
}

// Runs a statement on a new cursor; returns the cursor number ("" when the module
// gave none). $daxsql, $daxtxt and $daxrc tell how it went.
function demo_exec(string $ses, string $sql): string
{
    $cursor = daxdb_exec($ses, '0', $sql);
    return is_string($cursor) && $cursor !== '0' ? $cursor : '';
}

// All rows of a cursor, each an array column name => text.
function demo_rows(string $cursor): array
{
    $rows = [];
    $row = [];
    while ($cursor !== '' && daxdb_fetch($cursor, $row) === '') {
        $rows[] = $row;
    }
    return $rows;
}

// The outcome of the last daxdb_exec, as a box.
function demo_result_box(string $title): void
{
    global $daxsql, $daxtxt, $daxrc;
    echo '<div class="box error" id="resultado">';
    echo '<h2>', h($title), '</h2>';
    echo '<dl class="result">';
    echo '<dt>$daxsql</dt><dd><code id="daxsql">', h((string)$daxsql), '</code></dd>';
    echo '<dt>$daxtxt</dt><dd><pre id="daxtxt">', h(rtrim((string)$daxtxt)), '</pre></dd>';
    echo '<dt>$daxrc</dt><dd><code id="daxrc">', h((string)$daxrc), '</code></dd>';
    echo '</dl></div>';
}

function demo_header(string $title, string $active): void
{
    $nav = [
        'index.php' => t('menu.clientes', 'Clientes'),
        'pedidos.php' => t('menu.pedidos', 'Pedidos'),
        'listados.php' => t('menu.listados', 'Listados'),
        'error.php' => t('menu.errores', 'Errores SQL'),
    ];
    $volver = basename((string)parse_url((string)($_SERVER['REQUEST_URI'] ?? '/'), PHP_URL_PATH)) ?: 'index.php';
    ?>
<!DOCTYPE html>
<html lang="es">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title><?= h($title) ?> · Merko</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="style.css">
</head>
<body>
<header class="topbar">
  <a class="brand" href="index.php"><span class="logo">M</span> Merko <small>gestión comercial</small></a>
  <nav>
<?php foreach ($nav as $href => $label): ?>
    <a href="<?= h($href) ?>"<?= $href === $active ? ' class="active"' : '' ?>><?= h($label) ?></a>
<?php endforeach; ?>
  </nav>
  <span class="env">daxbase · ketu · ODBC/SQLite</span>
  <span class="idiomas" id="idiomas" title="<?= h(t('idioma', 'Idioma')) ?>">
<?php foreach (DEMO_IDIOMAS as $codigo => $nombre): ?>
    <a id="idioma-<?= h($codigo) ?>" href="<?= h($volver) ?>?idioma=<?= h($codigo) ?>"<?= $codigo === demo_idioma() ? ' class="active"' : '' ?> title="<?= h($nombre) ?>"><?= h($codigo === 'IN' ? 'EN' : $codigo) ?></a>
<?php endforeach; ?>
  </span>
  <span class="usuario">
<?php if (isset($_SESSION['usuario'])): ?>
    <span id="usuario"><?= h($_SESSION['usuario']) ?></span> · <a id="salir" href="login.php?salir=1"><?= h(t('menu.salir', 'Salir')) ?></a>
<?php else: ?>
    <a id="entrar" href="login.php"><?= h(t('menu.entrar', 'Entrar')) ?></a>
<?php endif; ?>
  </span>
</header>
<main>
<?php
}

// $info: label => value lines of the footer; $dic: the daxdb_diccio entries to show.
function demo_footer(?string $ses, array $info = [], array $dic = []): void
{
    echo "</main>\n<footer>\n<div class=\"meta\">";
    if ($ses !== null) {
        echo 'Sesión <span id="sesion">', h($ses), '</span>';
    }
    foreach ($info as $label => $value) {
        echo ' · ', h($label), ' <span>', h((string)$value), '</span>';
    }
    echo ' · PHP ', h(PHP_VERSION), ' · ', h(date('d/m/Y H:i')), "</div>\n";
    if ($dic) {
        echo '<details class="diccio" open><summary>Diccionario del cursor (daxdb_diccio)</summary>';
        echo '<table id="diccio"><thead><tr><th>#</th><th>columna</th><th>tipo</th><th>longitud</th>',
            '<th>entrada</th></tr></thead><tbody>';
        foreach ($dic as $pos => $entry) {
            [$name, $kind, $len] = array_pad(explode('~', (string)$entry), 3, '');
            echo '<tr><td>', h((string)$pos), '</td><td>', h($name), '</td><td>',
                $kind === 'N' ? 'N (número)' : h($kind) . ($kind === 'A' ? ' (texto)' : ''),
                '</td><td class="num">', h($len), '</td><td><code>', h((string)$entry), '</code></td></tr>';
        }
        echo '</tbody></table></details>';
    }
    echo "</footer>\n</body>\n</html>\n";
}
