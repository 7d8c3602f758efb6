<?php
// One GET of a browser whose cookie jar is a file (name=value lines), so that a browser
// keeps its cookies across the runs of a test: prints the body and keeps the cookies
// the answer sets.
//   php browser_get.php PORT JAR_FILE PATH
[, $port, $jar_file, $path] = $argv;
$jar = [];
foreach (is_file($jar_file) ? file($jar_file, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) : [] as $line) {
    [$name, $value] = explode('=', $line, 2);
    $jar[$name] = $value;
}
$s = @stream_socket_client("tcp://127.0.0.1:$port", $errno, $errstr, 10);
if (!$s) exit("connect: $errstr\n");
stream_set_timeout($s, 30);
$cookies = implode('; ', array_map(fn($n, $v) => "$n=$v", array_keys($jar), $jar));
fwrite($s, "GET $path HTTP/1.0\r\nHost: 127.0.0.1:$port\r\n" . ($cookies !== '' ? "Cookie: $cookies\r\n" : '') . "\r\n");
$raw = (string)stream_get_contents($s);
fclose($s);
[$head, $body] = array_pad(explode("\r\n\r\n", $raw, 2), 2, '');
foreach (explode("\r\n", $head) as $line) {
    if (preg_match('/^Set-Cookie:\s*([^=;\s]+)=([^;]*)/i', $line, $m)) $jar[$m[1]] = $m[2];
}
file_put_contents($jar_file, implode('', array_map(fn($n, $v) => "$n=$v\n", array_keys($jar), $jar)));
echo $body;
