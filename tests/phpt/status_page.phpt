--TEST--
deploy/status.php: JSON, OpenMetrics and Prometheus text by Accept header or parameter, the health probe (ok, and 503 when the statement fails), and clients outside KETU_STATUS_ALLOW refused, a setting that names no network refusing everyone
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends("CREATE TABLE t (a integer);\n");

function serve(string $root, array $env): array {
    $probe = stream_socket_server('tcp://127.0.0.1:0');
    $port = (int) substr(strrchr(stream_socket_get_name($probe, false), ':'), 1);
    fclose($probe);
    mkdir("$root/docroot");
    copy(__DIR__ . '/../../deploy/status.php', "$root/docroot/status.php");
    $cmd = [PHP_BINARY, '-n', '-d', 'extension=' . ketu_so(), '-S', "127.0.0.1:$port", '-t', "$root/docroot"];
    $proc = proc_open($cmd, [0 => ['file', '/dev/null', 'r'], 1 => ['file', '/dev/null', 'w'], 2 => ['file', "$root/server.log", 'w']],
                      $pipes, null, ketu_env($root, $env));
    for ($i = 0; $i < 100 && !@fsockopen('127.0.0.1', $port); ++$i) usleep(50000);
    return [$proc, $port];
}

// [status, content type, body] of a GET.
function get(int $port, string $path, string $accept = ''): array {
    $s = stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
    fwrite($s, "GET $path HTTP/1.0\r\nHost: x\r\n" . ($accept !== '' ? "Accept: $accept\r\n" : '') . "\r\n");
    [$head, $body] = explode("\r\n\r\n", stream_get_contents($s), 2);
    fclose($s);
    preg_match('/^HTTP\/\S+ (\d+)/', $head, $m);
    preg_match('/^Content-Type: (.*)$/mi', $head, $t);
    return [(int)$m[1], trim($t[1] ?? ''), $body];
}

$base = ['WWW_TIPOBD' => 'ODBC', 'WWW_DSN' => $backends['sqlite']['dsn'], 'WWW_GLOBAL' => '4'];
$servers = [
    'default' => [],
    'outside' => ['KETU_STATUS_ALLOW' => '10.0.0.0/8, 2001:db8::/32'],
    'listed' => ['KETU_STATUS_ALLOW' => '192.168.0.0/16 127.0.0.1/32'],
    'nonsense' => ['KETU_STATUS_ALLOW' => '127.0.0.1/33'],
    'failing probe' => ['KETU_STATUS_PROBE' => 'select nothing from nowhere'],
];
$cases = [
    'default' => [['/status.php', ''], ['/status.php', 'application/openmetrics-text; version=1.0.0'],
                  ['/status.php', 'text/plain;version=0.0.4;q=0.5,*/*;q=0.1'], ['/status.php?format=json', 'text/plain'],
                  ['/status.php?format=xml', ''], ['/status.php?health', '']],
    'outside' => [['/status.php', ''], ['/status.php?health', '']],
    'listed' => [['/status.php?health', '']],
    'nonsense' => [['/status.php', '']],
    'failing probe' => [['/status.php?health', '']],
];
foreach ($servers as $name => $env) {
    $root = ketu_root();
    [$proc, $port] = serve($root, $base + $env);
    foreach ($cases[$name] as [$path, $accept]) {
        [$code, $type, $body] = get($port, $path, $accept);
        if (str_starts_with($type, 'application/json')) {
            $j = json_decode($body, true);
            $body = 'keys ' . implode(',', array_keys($j)) . '; slots ' . json_encode($j['slots']);
        } elseif (str_contains($body, '# TYPE')) {
            // The sample lines, without the values that change from run to run.
            $body = preg_replace(['/^(ketu_uptime_seconds|ketu_process_number) .*$/m', '/^# HELP .*\n/m'], ['$1 N', ''], $body);
        }
        printf("--- %s: %s%s\n%d %s\n%s\n", $name, $path, $accept !== '' ? " [$accept]" : '', $code, $type, rtrim($body));
    }
    proc_terminate($proc, 9);
    proc_close($proc);
    ketu_rm($root);
}
ketu_drop_backends($backends);
?>
--EXPECTF--
--- default: /status.php
200 application/json
keys version,process,uptime,slots,cursors,connections,sessions_reclaimed,calls_refused_by_binding,as400_links; slots {"in_use":0,"free":4}
--- default: /status.php [application/openmetrics-text; version=1.0.0]
200 application/openmetrics-text; version=1.0.0; charset=utf-8
# TYPE ketu_build info
ketu_build_info{version="%d.%d.%d"} 1
# TYPE ketu_process_number gauge
ketu_process_number N
# TYPE ketu_uptime_seconds gauge
ketu_uptime_seconds N
# TYPE ketu_slots gauge
ketu_slots{state="in_use"} 0
ketu_slots{state="free"} 4
# TYPE ketu_cursors gauge
ketu_cursors{state="in_use"} 0
ketu_cursors{state="free"} 399
# TYPE ketu_connections gauge
ketu_connections{product="odbc"} 1
ketu_connections{product="sqlserver"} 0
ketu_connections{product="oracle"} 0
ketu_connections{product="as400"} 0
# TYPE ketu_product_errors counter
ketu_product_errors_total{product="odbc"} 0
ketu_product_errors_total{product="sqlserver"} 0
ketu_product_errors_total{product="oracle"} 0
ketu_product_errors_total{product="as400"} 0
# TYPE ketu_product_last_error_timestamp_seconds gauge
# TYPE ketu_sessions_reclaimed counter
ketu_sessions_reclaimed_total 0
# TYPE ketu_binding_refusals counter
ketu_binding_refusals_total 0
# TYPE ketu_as400_link_connected gauge
# EOF
--- default: /status.php [text/plain;version=0.0.4;q=0.5,*/*;q=0.1]
200 text/plain; version=0.0.4; charset=utf-8
# TYPE ketu_build_info gauge
ketu_build_info{version="%d.%d.%d"} 1
# TYPE ketu_process_number gauge
ketu_process_number N
# TYPE ketu_uptime_seconds gauge
ketu_uptime_seconds N
# TYPE ketu_slots gauge
ketu_slots{state="in_use"} 0
ketu_slots{state="free"} 4
# TYPE ketu_cursors gauge
ketu_cursors{state="in_use"} 0
ketu_cursors{state="free"} 399
# TYPE ketu_connections gauge
ketu_connections{product="odbc"} 1
ketu_connections{product="sqlserver"} 0
ketu_connections{product="oracle"} 0
ketu_connections{product="as400"} 0
# TYPE ketu_product_errors_total counter
ketu_product_errors_total{product="odbc"} 0
ketu_product_errors_total{product="sqlserver"} 0
ketu_product_errors_total{product="oracle"} 0
ketu_product_errors_total{product="as400"} 0
# TYPE ketu_product_last_error_timestamp_seconds gauge
# TYPE ketu_sessions_reclaimed_total counter
ketu_sessions_reclaimed_total 0
# TYPE ketu_binding_refusals_total counter
ketu_binding_refusals_total 0
# TYPE ketu_as400_link_connected gauge
--- default: /status.php?format=json [text/plain]
200 application/json
keys version,process,uptime,slots,cursors,connections,sessions_reclaimed,calls_refused_by_binding,as400_links; slots {"in_use":0,"free":4}
--- default: /status.php?format=xml
400 text/plain; charset=utf-8
ketu status: format must be json, openmetrics or prometheus
--- default: /status.php?health
200 text/plain; charset=utf-8
ok
--- outside: /status.php
403 text/plain; charset=utf-8
ketu status: this client is not among the networks of KETU_STATUS_ALLOW
--- outside: /status.php?health
403 text/plain; charset=utf-8
ketu status: this client is not among the networks of KETU_STATUS_ALLOW
--- listed: /status.php?health
200 text/plain; charset=utf-8
ok
--- nonsense: /status.php
500 text/plain; charset=utf-8
ketu status: KETU_STATUS_ALLOW holds "127.0.0.1/33", which is not a network (address/bits)
--- failing probe: /status.php?health
503 text/plain; charset=utf-8
down: Error: SQLExecDirect nativo=(1) estado=(HY000) error=(%s) (1)
