<?php
// One browser of the failover test: walks working sessions of four pages through the
// balancer for a number of seconds, carrying its cookies (the balancer's and the
// module's). Prints one JSON line: pages that showed its own rows in order, pages
// refused, the balancer's errors while a server went down (the page is asked again with
// the same numbers), and pages that showed anything else (another client's row: the
// fault); and which servers answered it, by the balancer's cookie KETU_SERVER (the server
// of its first page, each server it was moved to, its own pages after a move).
//   php failover_walk.php PORT WHO SECONDS
[, $port, $who, $seconds] = $argv;
$jar = [];
$own = $lost = 0;
$foreign = [];
function get(int $port, string $path, array &$jar): string {
    $s = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
    if (!$s) return "connect: $errstr";
    stream_set_timeout($s, 30);
    $cookies = implode('; ', array_map(fn($n, $v) => "$n=$v", array_keys($jar), $jar));
    fwrite($s, "GET $path HTTP/1.0\r\nHost: 127.0.0.1\r\n" . ($cookies !== '' ? "Cookie: $cookies\r\n" : '') . "\r\n");
    $raw = (string)stream_get_contents($s);
    fclose($s);
    [$head, $body] = array_pad(explode("\r\n\r\n", $raw, 2), 2, '');
    foreach (explode("\r\n", $head) as $line)
        if (preg_match('/^Set-Cookie:\s*([^=;\s]+)=([^;]*)/i', $line, $m)) $jar[$m[1]] = $m[2];
    return trim($body);
}
$end = microtime(true) + (float)$seconds;
$gone = 0;
$servers = [];
$own_after_move = 0;
while (microtime(true) < $end) {
    $ses = $cur = '';
    for ($paso = 1, $tries = 0; $paso <= 4; ++$paso) {
        $q = "paso=$paso&quien=$who" . ($paso > 1 ? "&ses=$ses&cur=$cur" : '') . ($paso === 4 ? '&fin=1' : '');
        $answer = get((int)$port, "/sesion_quien.php?$q", $jar);
        if (preg_match('/^ok paso=(\d+) ses=(\d+) cur=(\d+) id=(\d+) quien=(\w*)$/', $answer, $m)
            && $m[5] === $who && $m[4] === (string)$paso) {
            ++$own;
            $server = $jar['KETU_SERVER'] ?? '';
            if (end($servers) !== $server) $servers[] = $server;
            if (count($servers) > 1) ++$own_after_move;
            if ($paso === 1) [$ses, $cur] = [$m[2], $m[3]];
        } elseif (str_starts_with($answer, 'lost ')) {
            ++$lost;
            break;  // its session is gone: the next walk opens a new one
        } elseif (preg_match('~<h1>50[234] |^connect: ~', $answer) && ++$tries <= 5) {
            // The balancer's error while its server went down: the user asks the same
            // page again, with the same numbers, and the balancer sends it elsewhere.
            ++$gone;
            --$paso;
            usleep(100000);
        } else {
            if (count($foreign) < 5) $foreign[] = "paso $paso: $answer";
            break;
        }
    }
}
echo json_encode(['who' => $who, 'own' => $own, 'lost' => $lost, 'gone' => $gone, 'foreign' => $foreign,
                  'servers' => $servers, 'own_after_move' => $own_after_move]), "\n";
