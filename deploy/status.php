<?php
// The status page of a ketu server: ketu_status() for an operator, a monitoring system or
// a balancer's health check. Put it (or a link to it) in the site's document root.
//
//   GET /status.php                      JSON (the default)
//   GET /status.php  Accept: application/openmetrics-text     OpenMetrics, for Prometheus
//   GET /status.php  Accept: text/plain                        Prometheus text format 0.0.4
//   GET /status.php?format=json|openmetrics|prometheus         the same, by parameter
//   GET /status.php?health               "ok" (200), or 503 with the reason: a session is
//                                        opened, KETU_STATUS_PROBE run on it and ended,
//                                        so a database that is down marks the server down
//
// Settings (the server's environment, or SetEnv / fastcgi_param / env[] of the pool):
//   KETU_STATUS_ALLOW  the clients allowed, a list of networks in CIDR form separated by
//                      commas or blanks (default "127.0.0.0/8, ::1/128": this machine only).
//                      Any other client gets 403. Behind a proxy the proxy is the client:
//                      the proxy must refuse the page to the outside itself.
//   KETU_STATUS_PROBE  the statement of ?health (default "select 1"; Oracle: "select 1 from dual")
declare(strict_types=1);

header('Cache-Control: no-store');
header('X-Content-Type-Options: nosniff');

function status_refuse(int $code, string $text): never {
    http_response_code($code);
    header('Content-Type: text/plain; charset=utf-8');
    echo $text, "\n";
    exit;
}

function status_setting(string $name, string $default): string {
    $value = getenv($name);
    if ($value === false && isset($_SERVER[$name])) $value = (string)$_SERVER[$name];
    return $value === false || trim($value) === '' ? $default : $value;
}

// Whether the address lies in the network "address/bits"; null when the network is
// not one (a setting that cannot be read allows nobody, and says why).
function status_in_network(string $address, string $network): ?bool {
    $parts = explode('/', $network);
    if (count($parts) > 2) return null;
    $net = @inet_pton($parts[0]);
    if ($net === false) return null;
    $max = strlen($net) * 8;
    if (isset($parts[1]) && !preg_match('/^\d{1,3}$/', $parts[1])) return null;
    $bits = isset($parts[1]) ? (int)$parts[1] : $max;
    if ($bits > $max) return null;
    $addr = @inet_pton($address);
    if ($addr === false) return false;
    // An IPv4 client seen through an IPv6 socket (::ffff:a.b.c.d) is that IPv4 client.
    if (strlen($addr) === 16 && strlen($net) === 4 && substr($addr, 0, 12) === "\0\0\0\0\0\0\0\0\0\0\xff\xff") {
        $addr = substr($addr, 12);
    }
    if (strlen($addr) !== strlen($net)) return false;
    $whole = intdiv($bits, 8);
    if (substr($addr, 0, $whole) !== substr($net, 0, $whole)) return false;
    if ($bits % 8 === 0) return true;
    $mask = (0xff << (8 - $bits % 8)) & 0xff;
    return (ord($addr[$whole]) & $mask) === (ord($net[$whole]) & $mask);
}

$client = (string)($_SERVER['REMOTE_ADDR'] ?? '');
$allowed = false;
foreach (preg_split('/[\s,]+/', status_setting('KETU_STATUS_ALLOW', '127.0.0.0/8, ::1/128'), -1, PREG_SPLIT_NO_EMPTY) as $network) {
    $in = status_in_network($client, $network);
    if ($in === null) status_refuse(500, "ketu status: KETU_STATUS_ALLOW holds \"$network\", which is not a network (address/bits)");
    if ($in) {
        $allowed = true;
        break;
    }
}
if (!$allowed) status_refuse(403, 'ketu status: this client is not among the networks of KETU_STATUS_ALLOW');
if (!function_exists('ketu_status')) status_refuse(503, 'ketu status: the ketu module is not loaded');

if (isset($_GET['health'])) {
    // The answer a balancer needs: can this server run a statement now?
    $s = daxdb_sesion();
    if ($s === '' || (int)$s < 0) status_refuse(503, 'down: no session slot free');
    $daxrc = null;
    $c = daxdb_exec($s, '0', status_setting('KETU_STATUS_PROBE', 'select 1'));
    $error = match (true) {
        $c === false => 'the session was refused',
        $c === '0' => 'no cursor free',
        $daxrc !== 0 => trim((string)$daxtxt) . " ($daxrc)",
        default => '',
    };
    daxdb_end($s);
    if ($error !== '') status_refuse(503, 'down: ' . preg_replace('/\s+/', ' ', $error));
    header('Content-Type: text/plain; charset=utf-8');
    echo "ok\n";
    exit;
}

$format = (string)($_GET['format'] ?? '');
if ($format === '') {
    $accept = strtolower((string)($_SERVER['HTTP_ACCEPT'] ?? ''));
    $format = str_contains($accept, 'application/openmetrics-text') ? 'openmetrics'
            : (str_contains($accept, 'text/plain') && !str_contains($accept, 'json') ? 'prometheus' : 'json');
}
if (!in_array($format, ['json', 'openmetrics', 'prometheus'], true)) {
    status_refuse(400, 'ketu status: format must be json, openmetrics or prometheus');
}

$status = ketu_status();
if ($format === 'json') {
    header('Content-Type: application/json');
    echo json_encode($status, JSON_UNESCAPED_SLASHES), "\n";
    exit;
}

// OpenMetrics 1.0 (application/openmetrics-text) or the Prometheus text format 0.0.4:
// the same samples; the older format names a counter's family with its _total suffix and
// has no info type.
$open = $format === 'openmetrics';
header($open ? 'Content-Type: application/openmetrics-text; version=1.0.0; charset=utf-8'
             : 'Content-Type: text/plain; version=0.0.4; charset=utf-8');
$out = [];
$family = function (string $name, string $type, string $help, array $samples) use (&$out, $open): void {
    $suffix = ['counter' => '_total', 'info' => '_info'][$type] ?? '';
    $shown = $open ? $name : $name . $suffix;
    $out[] = "# TYPE $shown " . ($open ? $type : ($type === 'info' ? 'gauge' : $type));
    $out[] = "# HELP $shown $help";
    foreach ($samples as [$labels, $value]) {
        $pairs = [];
        foreach ($labels as $k => $v) $pairs[] = $k . '="' . addcslashes((string)$v, "\\\"\n") . '"';
        $out[] = $name . $suffix . ($pairs ? '{' . implode(',', $pairs) . '}' : '') . ' ' . $value;
    }
};
$family('ketu_build', 'info', 'The module version.', [[['version' => $status['version']], 1]]);
$family('ketu_process_number', 'gauge', 'The process number of this server process.', [[[], $status['process']]]);
$family('ketu_uptime_seconds', 'gauge', 'Seconds since this process started.', [[[], $status['uptime']]]);
$family('ketu_slots', 'gauge', 'Session slots by state.',
        [[['state' => 'in_use'], $status['slots']['in_use']], [['state' => 'free'], $status['slots']['free']]]);
$family('ketu_cursors', 'gauge', 'Cursor entries by state.',
        [[['state' => 'in_use'], $status['cursors']['in_use']], [['state' => 'free'], $status['cursors']['free']]]);
$connections = $errors = $last = [];
foreach ($status['connections'] as $product => $c) {
    $connections[] = [['product' => $product], $c['connections']];
    $errors[] = [['product' => $product], $c['errors']];
    if ($c['last_error_time'] !== null) $last[] = [['product' => $product], $c['last_error_time']];
}
$family('ketu_connections', 'gauge', 'Open connections by product.', $connections);
$family('ketu_product_errors', 'counter', 'Errors answered by each product since start-up.', $errors);
$family('ketu_product_last_error_timestamp_seconds', 'gauge', 'When each product last answered an error.', $last);
$family('ketu_sessions_reclaimed', 'counter', 'Idle sessions whose slot was taken back.', [[[], $status['sessions_reclaimed']]]);
$family('ketu_binding_refusals', 'counter', 'Calls refused because the request was not the session\'s client.',
        [[[], $status['calls_refused_by_binding']]]);
$links = [];
foreach ($status['as400_links'] as $slot => $l) $links[] = [['slot' => $slot, 'state' => $l['state']], $l['connected'] ? 1 : 0];
$family('ketu_as400_link_connected', 'gauge', 'Whether each slot\'s AS/400 link is connected, and its last transport step.', $links);
if ($open) $out[] = '# EOF';
echo implode("\n", $out), "\n";
