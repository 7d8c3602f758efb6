<?php
// One client of the session walk, a browser with its cookies: signs in through the demo
// (admin / merko), then walks the demo's pages while a working session of its own goes
// from page to page with a cursor that goes on from page to page
// (pages/sesion_paginas.php), several rounds. Prints one JSON line: pages asked,
// pages whose working session was found, and the first faults.
//   php session_walk.php --http=PORT --who=NAME [--rounds=N]      (a web server)
//   php session_walk.php --fcgi=PORT --root=DIR --who=NAME [--rounds=N]   (php-fpm: the
//       walk only, straight to FastCGI)
declare(strict_types=1);

$o = getopt('', ['http:', 'fcgi:', 'root:', 'who:', 'rounds:']);
$who = (string)($o['who'] ?? 'c');
$rounds = (int)($o['rounds'] ?? 3);
$faults = [];
$asked = 0;
$found = 0;
$follow_ups = 0;

function fault(string $why): void {
    global $faults;
    if (count($faults) < 5) $faults[] = $why;
}

// A request over HTTP/1.0 on a fresh connection: [status, headers (lower-case names,
// lists), body].
function http(int $port, string $method, string $path, array $headers = [], string $body = ''): array {
    $s = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
    if (!$s) return [0, [], "connect: $errstr"];
    stream_set_timeout($s, 30);
    $head = "$method $path HTTP/1.0\r\nHost: 127.0.0.1:$port\r\n";
    foreach ($headers as $name => $value) $head .= "$name: $value\r\n";
    if ($method === 'POST') $head .= "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " . strlen($body) . "\r\n";
    fwrite($s, "$head\r\n$body");
    $raw = stream_get_contents($s);
    fclose($s);
    [$top, $rest] = array_pad(explode("\r\n\r\n", (string)$raw, 2), 2, '');
    $lines = explode("\r\n", $top);
    $status = (int)(explode(' ', $lines[0] ?? '')[1] ?? 0);
    $h = [];
    foreach (array_slice($lines, 1) as $line) {
        [$name, $value] = array_pad(explode(':', $line, 2), 2, '');
        $h[strtolower(trim($name))][] = trim($value);
    }
    return [$status, $h, $rest];
}

// A GET straight to php-fpm over FastCGI, with the browser's cookies: the body of its
// answer (the cookies it sets go into the jar).
function fcgi(int $port, string $script, string $query): string {
    $s = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
    if (!$s) return "connect: $errstr";
    stream_set_timeout($s, 30);
    $record = fn(int $type, string $content) => pack('CCnnCx', 1, $type, 1, strlen($content), 0) . $content;
    $pair = function (string $n, string $v): string {
        $len = fn(string $x) => strlen($x) < 128 ? chr(strlen($x)) : pack('N', strlen($x) | 0x80000000);
        return $len($n) . $len($v) . $n . $v;
    };
    $params = '';
    foreach (['SCRIPT_FILENAME' => $script, 'SCRIPT_NAME' => '/' . basename($script), 'REQUEST_METHOD' => 'GET',
              'QUERY_STRING' => $query, 'REQUEST_URI' => '/' . basename($script) . "?$query",
              'DOCUMENT_ROOT' => dirname($script), 'SERVER_PROTOCOL' => 'HTTP/1.0', 'GATEWAY_INTERFACE' => 'CGI/1.1']
             + (cookie_header() !== '' ? ['HTTP_COOKIE' => cookie_header()] : [])
             as $n => $v) $params .= $pair($n, $v);
    fwrite($s, $record(1, pack('nCx5', 1, 0)) . $record(4, $params) . $record(4, '') . $record(5, ''));
    $out = '';
    while (!feof($s)) {
        $header = fread($s, 8);
        if (strlen($header) < 8) break;
        $r = unpack('Cversion/Ctype/nid/nlength/Cpadding', $header);
        $content = $r['length'] ? stream_get_contents($s, $r['length']) : '';
        if ($r['padding']) fread($s, $r['padding']);
        if ($r['type'] === 6) $out .= $content;
        if ($r['type'] === 3) break;
    }
    fclose($s);
    $parts = explode("\r\n\r\n", $out, 2);
    foreach (explode("\r\n", $parts[0]) as $line)
        if (stripos($line, 'Set-Cookie:') === 0) keep_cookie(trim(substr($line, 11)));
    return $parts[1] ?? $out;
}

// The browser's cookies: PHP's session of the demo's sign-in and the module's own,
// which binds the working sessions to this browser.
$jar = [];
function keep_cookie(string $line): void {
    global $jar;
    [$name, $value] = array_pad(explode('=', explode(';', $line)[0], 2), 2, '');
    $jar[trim($name)] = $value;
}
function keep_cookies(array $headers): void {
    foreach ($headers['set-cookie'] ?? [] as $line) keep_cookie($line);
}
function cookie_header(): string {
    global $jar;
    $pairs = [];
    foreach ($jar as $name => $value) $pairs[] = "$name=$value";
    return implode('; ', $pairs);
}

$http = isset($o['http']) ? (int)$o['http'] : 0;
// A GET of the browser over HTTP: [status, headers, body], its cookies kept.
function browser_get(int $port, string $path): array {
    $answer = http($port, 'GET', $path, cookie_header() !== '' ? ['Cookie' => cookie_header()] : []);
    keep_cookies($answer[1]);
    return $answer;
}
$walk_page = fn(string $query): string => $http
    ? browser_get($http, "/sesion_paginas.php?$query")[2]
    : fcgi((int)$o['fcgi'], rtrim((string)$o['root'], '/') . '/sesion_paginas.php', $query);

if ($http) {
    [$status, $h] = browser_get($http, '/login.php');
    [$status, $h] = http($http, 'POST', '/login.php', ['Cookie' => cookie_header()], 'usuario=admin&clave=merko');
    keep_cookies($h);
    if ($status !== 302 || ($h['location'][0] ?? '') !== 'index.php') fault("login answered $status");
}
$demo_pages = ['/index.php', '/cliente.php?id=1', '/pedidos.php', '/index.php?ciudad=Madrid'];
for ($round = 0; $round < $rounds; ++$round) {
    $ses = $cur = '';
    for ($paso = 1; $paso <= 4; ++$paso) {
        $query = "paso=$paso" . ($ses !== '' ? "&ses=$ses&cur=$cur" : '') . ($paso === 4 ? '&fin=1' : '');
        $answer = trim($walk_page($query));
        ++$asked;
        if ($paso > 1) ++$follow_ups;
        // The cursor goes on where the page before left it: the customers are 1, 2, 3...
        if (preg_match('/^ok paso=\d+ ses=(\d+) cur=(\d+) id=(\d+)/', $answer, $m)) {
            if ($m[3] !== (string)$paso) fault("paso $paso read customer $m[3]");
            if ($paso === 1) [$ses, $cur] = [$m[1], $m[2]];
            elseif ($m[1] !== $ses || $m[2] !== $cur) fault("paso $paso answered session $m[1] cursor $m[2], not $ses $cur");
            else ++$found;
        } else {
            fault("paso $paso of session $ses: $answer");
            if ($paso === 1) break;
        }
        if ($http) {
            $page = $demo_pages[($round + $paso) % count($demo_pages)];
            [$status, $h, $body] = browser_get($http, $page);
            ++$asked;
            if ($status !== 200 || !str_contains($body, '<span id="usuario">admin</span>'))
                fault("$page answered $status" . ($status === 200 ? ' without the signed-in user' : ''));
            elseif (str_contains($body, 'no esta usada') || str_contains($body, 'Warning'))
                fault("$page printed a module message");
        }
    }
}
echo json_encode(['who' => $who, 'asked' => $asked, 'follow_ups' => $follow_ups, 'found' => $found,
                  'faults' => $faults]), "\n";
