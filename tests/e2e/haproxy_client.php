<?php
// One client behind the balancer: a cookie jar of its own (the balancer's KETU_SERVER
// among its cookies), a working session walked over several pages
// (pages/sesion_paginas.php). Prints one JSON line: pages, pages whose session was
// found, the server processes that answered (pids) and the first faults. With a file
// name: after the walk, waits (at most 60 s) until the file exists and walks a second
// session with the same cookies; "servers" then holds the balancer's server of each walk.
//   php haproxy_client.php PORT NAME PAGES [GO_FILE]
declare(strict_types=1);
[$port, $who, $pages] = [(int)$argv[1], $argv[2], (int)$argv[3]];
$go = $argv[4] ?? null;
$jar = [];
$faults = [];
$found = 0;
$pids = [];

function get(int $port, string $path, array &$jar): string {
    $s = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
    if (!$s) return "connect: $errstr";
    stream_set_timeout($s, 30);
    $cookie = [];
    foreach ($jar as $name => $value) $cookie[] = "$name=$value";
    fwrite($s, "GET $path HTTP/1.0\r\nHost: 127.0.0.1\r\n" . ($cookie ? 'Cookie: ' . implode('; ', $cookie) . "\r\n" : '') . "\r\n");
    $raw = (string)stream_get_contents($s);
    fclose($s);
    [$head, $body] = array_pad(explode("\r\n\r\n", $raw, 2), 2, '');
    foreach (explode("\r\n", $head) as $line) {
        if (preg_match('/^Set-Cookie:\s*([^=;\s]+)=([^;]*)/i', $line, $m)) $jar[$m[1]] = $m[2];
    }
    return $body;
}

$walks = $go === null ? 1 : 2;
$servers = [];
$follow_ups = 0;
for ($walk = 1; $walk <= $walks; ++$walk) {
    if ($walk === 2) {
        for ($i = 0; $i < 600 && !file_exists($go); ++$i) usleep(100000);
    }
    $ses = $cur = '';
    for ($paso = 1; $paso <= $pages; ++$paso) {
        $query = $paso === 1 ? 'paso=1' : "paso=$paso&ses=$ses&cur=$cur" . ($paso === $pages ? '&fin=1' : '');
        $line = trim(get($port, "/sesion_paginas.php?$query", $jar));
        if (preg_match('/^ok paso=\d+ ses=(\d+) cur=(\d+) id=\S+ pid=(\d+)$/', $line, $m)) {
            [$ses, $cur] = [$m[1], $m[2]];
            $pids[$m[3]] = true;
            if ($paso > 1) ++$found;
        } elseif (count($faults) < 3) {
            $faults[] = "walk $walk page $paso: $line";
        }
    }
    $follow_ups += $pages - 1;
    $servers[] = $jar['KETU_SERVER'] ?? '';
    if ($walk === 1 && $go !== null) touch("$go-$who");
}
echo json_encode(['who' => $who, 'follow_ups' => $follow_ups, 'found' => $found, 'pids' => array_keys($pids),
                  'pinned' => isset($jar['KETU_SERVER']), 'servers' => $servers, 'faults' => $faults]), "\n";
