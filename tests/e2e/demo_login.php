<?php
// The demo's sign-in and language switch in a real browser: Chromium driven through
// chromedriver's WebDriver interface, typing into the form and clicking as a person does.
//
//   php demo_login.php BASE_URL
//
// CHROMIUM and CHROMEDRIVER name the programs (defaults: chromium, chromedriver on PATH).
declare(strict_types=1);

// One HTTP/1.1 exchange with the driver, read by its Content-Length: chromedriver keeps
// connections open, so reading to the end of the stream would wait for its time-out.
function http(string $hostport, string $method, string $path, ?string $body = null): ?string
{
    $socket = @stream_socket_client("tcp://$hostport", $errno, $error, 5);
    if (!$socket) return null;
    stream_set_timeout($socket, 60);
    $body ??= '';
    fwrite($socket, "$method $path HTTP/1.1\r\nHost: $hostport\r\nContent-Type: application/json\r\n"
                    . "Content-Length: " . strlen($body) . "\r\nConnection: close\r\n\r\n$body");
    $length = null;
    while (($line = fgets($socket)) !== false && rtrim($line) !== '') {
        if (preg_match('/^Content-Length:\s*(\d+)/i', $line, $m)) $length = (int)$m[1];
    }
    $reply = '';
    while (!feof($socket) && ($length === null || strlen($reply) < $length)) {
        $chunk = fread($socket, $length === null ? 65536 : $length - strlen($reply));
        if ($chunk === false || $chunk === '') break;
        $reply .= $chunk;
    }
    fclose($socket);
    return $reply;
}

final class Browser
{
    private const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
    private string $session;

    public function __construct(private string $driver, string $binary)  // driver: host:port
    {
        $args = ['--headless', '--disable-gpu', '--no-first-run', '--window-size=1280,900'];
        if (function_exists('posix_getuid') ? posix_getuid() === 0 : trim((string)shell_exec('id -u')) === '0') {
            $args[] = '--no-sandbox';
        }
        $r = $this->call('POST', '/session', ['capabilities' => ['alwaysMatch' => [
            'browserName' => 'chrome', 'goog:chromeOptions' => ['binary' => $binary, 'args' => $args]]]]);
        $this->session = $r['sessionId'];
    }

    public function call(string $method, string $path, ?array $body = null): mixed
    {
        $url = (str_starts_with($path, '/session/') || $path === '/session' ? '' : "/session/{$this->session}") . $path;
        $reply = json_decode(http($this->driver, $method, $url, $body === null ? null : json_encode($body === [] ? new stdClass() : $body, JSON_UNESCAPED_UNICODE)) ?? '', true);
        if (!is_array($reply) || isset($reply['value']['error'])) {
            throw new RuntimeException("WebDriver $method $path: " . json_encode($reply['value'] ?? $reply));
        }
        return $reply['value'];
    }

    public function open(string $url): void { $this->call('POST', '/url', ['url' => $url]); }
    public function find(string $css): string { return $this->call('POST', '/element', ['using' => 'css selector', 'value' => $css])[self::ELEMENT]; }
    public function type(string $css, string $text): void
    {
        $e = $this->find($css);
        $this->call('POST', "/element/$e/clear", []);
        $this->call('POST', "/element/$e/value", ['text' => $text]);
    }
    public function click(string $css): void { $this->call('POST', '/element/' . $this->find($css) . '/click', []); }
    public function text(string $css): string { return $this->call('GET', '/element/' . $this->find($css) . '/text'); }
    public function has(string $css): bool { return $this->call('POST', '/elements', ['using' => 'css selector', 'value' => $css]) !== []; }
    // Whether the element appears within a few seconds: a click's page may still be loading.
    public function shows(string $css): bool
    {
        for ($i = 0; $i < 50; $i++) {
            if ($this->has($css)) return true;
            usleep(100000);
        }
        return false;
    }
    public function source(): string { return $this->call('GET', '/source'); }
    public function close(): void { $this->call('DELETE', "/session/{$this->session}"); }
}

function check(bool $ok, string $what): void
{
    if (!$ok) {
        fwrite(STDERR, "demo_login: FAIL: $what\n");
        exit(1);
    }
    echo "demo_login: $what\n";
}

$base = $argv[1] ?? exit("usage: demo_login.php BASE_URL\n");
$port = (function (): int {
    $s = stream_socket_server('tcp://127.0.0.1:0');
    $name = stream_socket_get_name($s, false);
    fclose($s);
    return (int)substr(strrchr($name, ':'), 1);
})();
$driver = proc_open([getenv('CHROMEDRIVER') ?: 'chromedriver', "--port=$port"],
                    [0 => ['file', '/dev/null', 'r'], 1 => ['file', '/dev/null', 'w'], 2 => ['file', '/dev/null', 'w']], $pipes);
register_shutdown_function(fn() => proc_terminate($driver));
for ($i = 0; $i < 100 && http("127.0.0.1:$port", 'GET', '/status') === null; $i++) usleep(100000);

$b = new Browser("127.0.0.1:$port", (string)(getenv('CHROMIUM') ?: trim((string)shell_exec('command -v chromium'))));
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
