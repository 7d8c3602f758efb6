--TEST--
AS/400 link: documents stored and read back byte for byte (0 B, 1 B, frame multiples, many frames, the size limit) into files and the page, with translation and shift on and off, and the refusals
--EXTENSIONS--
ketu
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/as400.inc';
$fixture = "CREATE TABLE docs (identi INTEGER PRIMARY KEY, nombre TEXT, foto BLOB);\n"
         . "INSERT INTO docs (identi, nombre) VALUES (1, 'uno'), (2, 'dos');\n";
// Each size stored, read into a file and into the page; 4066 and 8132 are one and two
// full frames of WWW_BUFSIZE 4096, so the closing frame carries no data.
$page = <<<'PHP'
$s = daxdb_sesion();
$dir = getenv('WWW_ROOT') . '/tmp';
foreach ($sizes as $n) {
    $bytes = $n > 0 ? random_bytes($n) : '';
    file_put_contents("$dir/in.bin", $bytes);
    $st = daxdb_graba_grafico($s, "docs", "foto", "1", "$dir/in.bin", "");
    $rd = daxdb_lee_grafico($s, "docs", "foto", "1", "$dir/out.bin", "");
    ob_start();
    $pg = daxdb_pantalla_grafico($s, "docs", "foto", "1", "");
    $shown = ob_get_clean();
    printf("%6d store=%s read=%s file=%s page=%s shown=%s\n", $n, $st, $rd,
           file_get_contents("$dir/out.bin") === $bytes ? 'same' : 'DIFFERENT', $pg, $shown === $bytes ? 'same' : 'DIFFERENT');
}
$last = file_get_contents("$dir/in.bin");
function failure($what, $answer) {
    global $daxsql, $daxtxt, $daxrc;
    printf("%-18s %s rc=%d sql=[%s] txt=[%s]\n", $what, var_export($answer, true), $daxrc, $daxsql, rtrim($daxtxt));
    $daxsql = $daxtxt = ''; $daxrc = 0;
}
failure('no record', daxdb_lee_grafico($s, "docs", "foto", "99", "$dir/none.bin", ""));
echo "no file left: ", var_export(!file_exists("$dir/none.bin"), true), "\n";
failure('store no record', daxdb_graba_grafico($s, "docs", "foto", "99", "$dir/in.bin", ""));
failure('no table', daxdb_graba_grafico($s, "nada", "foto", "1", "$dir/in.bin", ""));
failure('42-char table', daxdb_lee_grafico($s, str_repeat("T", 42), "foto", "1", "$dir/out.bin", ""));
failure('43-char table', daxdb_lee_grafico($s, str_repeat("T", 43), "foto", "1", "$dir/out.bin", ""));
failure('31-char column', daxdb_lee_grafico($s, "docs", str_repeat("C", 31), "1", "$dir/out.bin", ""));
failure('no such file', daxdb_graba_grafico($s, "docs", "foto", "1", "$dir/missing.bin", ""));
failure('unwritable file', daxdb_lee_grafico($s, "docs", "foto", "1", "$dir/no/dir/out.bin", ""));
failure('record not digits', daxdb_lee_grafico($s, "docs", "foto", "1 OR 1=1", "$dir/out.bin", ""));
failure('record too long', daxdb_lee_grafico($s, "docs", "foto", str_repeat("1", 17), "$dir/out.bin", ""));
failure('bad column', daxdb_graba_grafico($s, "docs", "foto;x", "1", "$dir/in.bin", ""));
// After every refusal the stored document is the last one, whole.
daxdb_lee_grafico($s, "docs", "foto", "1", "$dir/out.bin", "");
echo "still there: ", var_export(file_get_contents("$dir/out.bin") === $last, true), "\n";
daxdb_end($s);
PHP;
$cases = [['WWW_EBCDIC' => '0', 'WWW_COMPRI' => ''], ['WWW_EBCDIC' => '1', 'WWW_COMPRI' => ''],
          ['WWW_EBCDIC' => '1', 'WWW_COMPRI' => '1'], ['WWW_EBCDIC' => '1', 'WWW_COMPRI' => '1', 'KETU_LINK_SHIFT' => '0x07']];
$outputs = [];
foreach ($cases as $i => $env) {
    $shift = isset($env['KETU_LINK_SHIFT']) ? ['KETU_LINK_SHIFT' => $env['KETU_LINK_SHIFT']] : [];
    $s = as400_start($fixture, [], $shift);
    $r = as400_page($s, '$sizes = [0, 1, 4066, 8132, 10000, 300000];' . "\n" . $page, $env);
    as400_stop($s);
    $outputs[] = preg_replace('~/\S+/tmp/~', 'ROOT/', $r['out'] . $r['err']);
    if ($i === 0) {
        // The frames of each store as the session log counts them.
        preg_match_all('/db400_graba_grafico\.2 envios \((\d+)\)  cars \((\d+)\)/', $r['session'], $m, PREG_SET_ORDER);
        echo "frames: ", implode(' ', array_map(fn($x) => "$x[2]:$x[1]", $m)), "\n";
        echo "sql.log: ", substr_count($r['sql.log'], 'dberr: '), " entries, ",
             preg_match('/dberr: -100  \[registro 99 no encontrado\]\nsql: \[db400_lee_grafico DOCS\.foto rrn=99\]/', $r['sql.log']), "\n";
    }
}
echo $outputs[0];
foreach ($outputs as $i => $o) if ($o !== $outputs[0]) echo "case $i differs:\n$o\n";

// The size limit: 14,500,000 bytes go and come back whole; one more is refused before
// any frame, and the stored document stays. Frame sizes outside 31..66000 are brought
// into that range: one data byte per frame below 31, the largest frames above 66000.
$s = as400_start($fixture);
$big = <<<'PHP'
$s = daxdb_sesion();
$daxrc = 0; $daxtxt = '';
$dir = getenv('WWW_ROOT') . '/tmp';
foreach ([14500000, 14500001] as $n) {
    $f = fopen("$dir/in.bin", 'w');
    for ($i = 0; $i < $n; $i += 1000000) fwrite($f, substr(str_repeat(md5("$i", true), 62500), 0, min(1000000, $n - $i)));
    fclose($f);
    $st = daxdb_graba_grafico($s, "docs", "foto", "2", "$dir/in.bin", "");
    printf("%d store=%s rc=%d txt=[%s]\n", $n, $st, $daxrc, $daxtxt);
    $daxrc = 0; $daxtxt = '';
}
echo "read=", daxdb_lee_grafico($s, "docs", "foto", "2", "$dir/out.bin", ""), " size=", filesize("$dir/out.bin"),
     " same=", var_export(md5_file("$dir/out.bin") === md5(substr(file_get_contents("$dir/in.bin"), 0, 14500000)), true), "\n";
PHP;
$r = as400_page($s, $big, ['WWW_BUFSIZE' => '66000']);
echo $r['out'], $r['err'];
echo "sent frames: ", preg_match('/db400_graba_grafico\.2 envios \((\d+)\)  cars \(14500000\)/', $r['session'], $m) ? $m[1] : '-',
     ", refused before sending: ", preg_match('/ERROR : Superado el SIZE del grafico 14500001 > 14500000/', $r['session']), "\n";
foreach (['20', '100000'] as $bufsize) {
    $r = as400_page($s, '$s = daxdb_sesion(); $d = getenv("WWW_ROOT") . "/tmp"; $b = random_bytes(300); file_put_contents("$d/in.bin", $b);'
                      . 'echo daxdb_graba_grafico($s, "docs", "foto", "1", "$d/in.bin", ""), daxdb_lee_grafico($s, "docs", "foto", "1", "$d/out.bin", ""),'
                      . ' file_get_contents("$d/out.bin") === $b ? " same" : " DIFFERENT", "\n";',
                    ['WWW_BUFSIZE' => $bufsize, 'WWW_EBCDIC' => '1']);
    preg_match('/envios \((\d+)\)  cars \((\d+)\)/', $r['session'], $m);
    echo "WWW_BUFSIZE=$bufsize: ", trim($r['out']), " frames=$m[1] ", preg_match('/WWW_BUFSIZE=\d+ fuera de 31\.\.66000: se usa (\d+)/', $r['session'], $u) ? "used=$u[1]" : '', "\n";
}
as400_stop($s);
?>
--EXPECT--
frames: 0:1 1:1 4066:2 8132:3 10000:3 300000:74 300000:74 300000:74
sql.log: 8 entries, 1
     0 store=0 read=0 file=same page=0 shown=same
     1 store=0 read=0 file=same page=0 shown=same
  4066 store=0 read=0 file=same page=0 shown=same
  8132 store=0 read=0 file=same page=0 shown=same
 10000 store=0 read=0 file=same page=0 shown=same
300000 store=0 read=0 file=same page=0 shown=same
no record          '1' rc=-100 sql=[graba_grafico incorrecto] txt=[registro 99 no encontrado]
no file left: true
store no record    '1' rc=-100 sql=[graba_grafico incorrecto] txt=[registro 99 no encontrado]
no table           '1' rc=-204 sql=[graba_grafico incorrecto] txt=[no such table: NADA]
42-char table      '1' rc=-204 sql=[graba_grafico incorrecto] txt=[no such table: TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT]
43-char table      '1' rc=-9995 sql=[graba_grafico incorrecto] txt=[Nombre de tabla demasiado largo (43 caracteres, maximo 42)]
31-char column     '1' rc=-9995 sql=[graba_grafico incorrecto] txt=[Nombre de columna demasiado largo (31 caracteres, maximo 30)]
no such file       '1' rc=-2 sql=[graba_grafico incorrecto] txt=[Imposible abrir [ROOT/missing.bin] errno=[2]]
unwritable file    '1' rc=-2 sql=[graba_grafico incorrecto] txt=[Imposible abrir [ROOT/no/dir/out.bin] errno=[2]]
record not digits  '1' rc=-1 sql=[] txt=[Numero de registro no valido]
record too long    '1' rc=-1 sql=[] txt=[Numero de registro no valido]
bad column         '1' rc=-1 sql=[] txt=[Nombre de columna no valido]
still there: true
ketu: Imposible abrir (1): ROOT/missing.bin
14500000 store=0 rc=0 txt=[]
14500001 store=1 rc=-9995 txt=[Superado el SIZE del grafico 14500001 > 14500000]
read=0 size=14500000 same=true
sent frames: 220, refused before sending: 1
WWW_BUFSIZE=20: 00 same frames=301 used=31
WWW_BUFSIZE=100000: 00 same frames=1 used=66000
