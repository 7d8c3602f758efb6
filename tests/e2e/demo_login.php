<?php
// The demo's sign-in and language switch in a real browser: Chromium driven through
// chromedriver's WebDriver interface, typing into the form and clicking as a person does.
//
//   php demo_login.php BASE_URL
//
// CHROMIUM and CHROMEDRIVER name the programs (defaults: chromium, chromedriver on PATH).
declare(strict_types=1);

require __DIR__ . '/browser.inc';

$base = $argv[1] ?? exit("usage: demo_login.php BASE_URL\n");
$b = start_browser();
try {
    $sign_in = function (string $user, string $password) use ($b, $base): void {
        $b->open("$base/login.php");
        $b->type('#usuario', $user);
        $b->type('#clave', $password);
        $b->click('#entrar-boton');
    };

    $sign_in('laura', 'wrong');
    check($b->shows('#login-error') && !$b->has('span#usuario'), 'a wrong password is refused with a message');
    check(str_contains($b->text('#login-error'), 'incorrectos'), 'the refusal is in the base language before sign-in');

    $sign_in('laura', "l'estació");
    $b->shows('span#usuario');
    check($b->text('span#usuario') === 'laura', 'a password with a quote and an accent signs laura in');
    check($b->text('#titulo') === 'Customers', "laura's language (IN) translates the list's title");
    check(str_contains($b->text('nav'), 'Orders'), 'and the navigation');

    $b->click('#idioma-FR');
    $b->shows('#idioma-FR.active');
    check($b->text('#titulo') === 'Clients' && str_contains($b->text('nav'), 'Commandes'), 'the language switch to French');
    $b->click('#idioma-ES');
    $b->shows('#idioma-ES.active');
    check($b->text('#titulo') === 'Clientes', 'and back to Spanish');

    $b->click('#salir');
    check($b->shows('#login'), 'signing out leads back to the form');
    $sign_in('admin', "' or '1'='1");
    check($b->shows('#login-error') && !$b->has('span#usuario'), 'an injection attempt is just a wrong password');
    $sign_in('pierre', 'bonjour');
    $b->shows('span#usuario');
    check($b->text('span#usuario') === 'pierre' && $b->text('#titulo') === 'Clients', 'pierre signs in, in French');
} finally {
    $b->close();
}
echo "demo_login: PASS\n";
