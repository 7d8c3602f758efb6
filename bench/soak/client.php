<?php
// One client of the soak: walks working sessions of three pages (bench/soak/pages/
// soak_walk.php) until its time is over, carrying its cookies as a browser does, and
// checks that every page shows its own name (from the database and from the AS/400
// link). A walk that goes wrong is ended by a last request with its numbers. Prints one
// JSON line: pages, walks, errors by kind, and the pages that showed another's data.
//   php client.php PORT WHO SECONDS
[, $port, $who, $seconds] = $argv;
$jar = [];
$t = ['who' => $who, 'pages' => 0, 'walks' => 0, 'link_down' => 0,
      'errors' => ['db' => 0, 'nosession' => 0, 'http' => 0, 'other' => 0], 'wrong_pages' => 0, 'wrong' => []];
function get(int $port, string $path, array &$jar): array {
    $s = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
    if (!$s) return [0, "connect: $errstr"];
    stream_set_timeout($s, 60);
    $cookies = implode('; ', array_map(fn($n, $v) => "$n=$v", array_keys($jar), $jar));
    fwrite($s, "GET $path HTTP/1.0\r\nHost: 127.0.0.1\r\n" . ($cookies !== '' ? "Cookie: $cookies\r\n" : '') . "\r\n");
    $raw = (string)stream_get_contents($s);
    fclose($s);
    [$head, $body] = array_pad(explode("\r\n\r\n", $raw, 2), 2, '');
    $code = preg_match('~^HTTP/1\.\d (\d{3})~', $head, $m) ? (int)$m[1] : 0;
    foreach (explode("\r\n", $head) as $line)
        if (preg_match('/^Set-Cookie:\s*([^=;\s]+)=([^;]*)/i', $line, $m)) $jar[$m[1]] = $m[2];
    return [$code, trim($body)];
}
$end = microtime(true) + (float)$seconds;
for ($walk = 0; $walk < 10000000 && microtime(true) < $end; ++$walk) {
    ++$t['walks'];
    $ses = $cur = '';
    for ($paso = 1; $paso <= 3; ++$paso) {
        $q = "paso=$paso&quien=$who" . ($paso > 1 ? "&ses=$ses&cur=$cur" : '');
        [$code, $answer] = get((int)$port, "/soak_walk.php?$q", $jar);
        if ($code === 200 && preg_match('/^ok paso=(\d+) ses=(\d+) cur=(\d+) n=(\d+) quien=(\w*) link=(\w*)$/', $answer, $m)) {
            if ($m[5] !== $who || $m[4] !== (string)$paso || ($m[6] !== $who && $m[6] !== 'down')) {
                ++$t['wrong_pages'];
                if (count($t['wrong']) < 5) $t['wrong'][] = "paso $paso: $answer";
                break;
            }
            ++$t['pages'];
            if ($m[6] === 'down') ++$t['link_down'];
            if ($paso === 1) [$ses, $cur] = [$m[2], $m[3]];
            continue;
        }
        if ($code === 200 && str_starts_with($answer, 'db ')) ++$t['errors']['db'];
        elseif ($code === 200 && $answer === 'nosession') ++$t['errors']['nosession'];
        elseif ($code !== 200) ++$t['errors']['http'];
        else {
            ++$t['errors']['other'];
            if (preg_match('/quien=(?!' . $who . '\b)/', $answer)) {
                ++$t['wrong_pages'];
                if (count($t['wrong']) < 5) $t['wrong'][] = "paso $paso: $answer";
            }
        }
        // A page that answered ended its session itself; one that did not answer may have
        // left it open: it is ended with its numbers (a number another client holds by
        // now is refused, as it must be).
        if ($ses !== '' && $code !== 200) get((int)$port, "/soak_walk.php?paso=0&ses=$ses", $jar);
        usleep(50000);
        break;
    }
}
echo json_encode($t), "\n";
