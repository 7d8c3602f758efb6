<?php
// Sign in: the user and password go to daxdb_valida_usuario, which checks them against
// xw_usuarios (as bound values, never as statement text) and answers a session number
// or "0". The user's name and language are kept in PHP's session; ?salir=1 signs out.
declare(strict_types=1);
require __DIR__ . '/layout.php';

if (isset($_GET['salir'])) {
    unset($_SESSION['usuario']);
    session_regenerate_id(true);
    header('Location: login.php');
    exit;
}

$error = false;
$usuario = '';
if ($_SERVER['REQUEST_METHOD'] === 'POST') {
    $usuario = is_string($_POST['usuario'] ?? null) ? $_POST['usuario'] : '';
    $clave = is_string($_POST['clave'] ?? null) ? $_POST['clave'] : '';
    $ses = daxdb_valida_usuario($usuario, $clave, '', '');
    if (is_string($ses) && $ses !== '0') {
        session_regenerate_id(true);
        $_SESSION['usuario'] = (string)daxdb_usuario($ses);
        $_SESSION['idioma'] = isset(DEMO_IDIOMAS[(string)daxdb_idioma($ses)]) ? (string)daxdb_idioma($ses) : 'ES';
        daxdb_end($ses);
        header('Location: index.php');
        exit;
    }
    $error = true;
}

$ses = demo_session();
demo_header(t('login.titulo', 'Entrar en Merko'), '');
?>
<form class="box login" method="post" action="login.php" id="login">
  <h1><?= h(t('login.titulo', 'Entrar en Merko')) ?></h1>
<?php if ($error): ?>
  <p class="error" id="login-error"><?= h(t('login.error', 'Usuario o contraseña incorrectos.')) ?></p>
<?php endif; ?>
  <label for="usuario"><?= h(t('login.usuario', 'Usuario')) ?></label>
  <input type="text" id="usuario" name="usuario" value="<?= h($usuario) ?>" autocomplete="username" required>
  <label for="clave"><?= h(t('login.clave', 'Contraseña')) ?></label>
  <input type="password" id="clave" name="clave" autocomplete="current-password">
  <button type="submit" id="entrar-boton"><?= h(t('menu.entrar', 'Entrar')) ?></button>
  <p class="hint">admin / merko · laura / l'estació · pierre / bonjour</p>
</form>
<?php
demo_footer($ses);
demo_end();
