<?php
// The demo's customer photo in a real browser: a picture chosen in the upload form of a
// customer's page is stored in the database by daxdb_graba_grafico, shown on the page
// through foto.php (daxdb_pantalla_grafico), and comes back byte for byte.
//
//   php demo_photo.php BASE_URL
declare(strict_types=1);

require __DIR__ . '/browser.inc';

// A small PNG of w x h pixels in a colour, made by hand: no image library needed.
function png(int $w, int $h, array $rgb): string
{
    $chunk = fn(string $type, string $data) => pack('N', strlen($data)) . $type . $data
        . pack('N', crc32($type . $data));
    $rows = str_repeat("\0" . str_repeat(pack('C3', ...$rgb), $w), $h);
    return "\x89PNG\r\n\x1a\n" . $chunk('IHDR', pack('NNCCCCC', $w, $h, 8, 2, 0, 0, 0))
        . $chunk('IDAT', gzcompress($rows)) . $chunk('IEND', '');
}

$base = $argv[1] ?? exit("usage: demo_photo.php BASE_URL\n");
$dir = sys_get_temp_dir() . '/ketu-photo-' . getmypid();
mkdir($dir);
// Over 8,000 bytes (several pieces) with a zero byte in it, as every PNG has.
$photo = png(120, 90, [200, 60, 30]) . random_bytes(9000);
file_put_contents("$dir/foto.png", $photo);
file_put_contents("$dir/foto.txt", "not a picture\n");
$b = start_browser();
try {
    $b->open("$base/cliente.php?id=7");
    check($b->shows('#sin-foto'), 'customer 7 has no photo yet');
    $b->attach('#foto-fichero', "$dir/foto.txt");
    $b->click('#foto-subir');
    check($b->shows('#foto-aviso') && !$b->has('img#foto'), 'a file that is no picture is refused');

    $b->attach('#foto-fichero', "$dir/foto.png");
    $b->click('#foto-subir');
    check($b->shows('img#foto'), 'the uploaded photo is on the page');
    for ($i = 0; $i < 50 && !$b->script('return document.querySelector("#foto").complete'); $i++) usleep(100000);
    check($b->script('return document.querySelector("#foto").naturalWidth') === 120
          && $b->script('return document.querySelector("#foto").naturalHeight') === 90,
          'the browser decodes it: 120 x 90 pixels');

    $c = stream_context_create(['http' => ['ignore_errors' => true, 'timeout' => 10]]);
    $served = file_get_contents("$base/foto.php?id=7", false, $c);
    check(hash('sha256', $served) === hash('sha256', $photo), 'foto.php gives back the uploaded bytes exactly');
    check(in_array('Content-Type: image/png', $http_response_header, true), 'with its media type');
    @file_get_contents("$base/foto.php?id=8", false, $c);
    check(str_contains($http_response_header[0], '404'), 'a customer without a photo answers 404');
} finally {
    $b->close();
    array_map('unlink', glob("$dir/*"));
    rmdir($dir);
}
echo "demo_photo: PASS\n";
