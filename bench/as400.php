<?php
// One measurement of the AS/400 link benchmark: read every row of the benchmark table
// and print one line of JSON with the rows, the wall time and the CPU time of this
// process (user + system) for the statement and the read loop.
//
//   php -n -d extension=ketu.so bench/as400.php ketu      (the link or ODBC, as the
//                                                           module's settings say)
//   php -n bench/as400.php raw HOST PORT                  (the same frames, read raw)
//
// "raw" is the listener-side limit: it asks for the same batches and only reads their
// bytes (frame header and last-batch flag), without making rows of them.

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM MERKO_T';

function cpu_ns(): int {
    $u = getrusage();
    return ($u['ru_utime.tv_sec'] + $u['ru_stime.tv_sec']) * 1000000000
         + ($u['ru_utime.tv_usec'] + $u['ru_stime.tv_usec']) * 1000;
}

function read_ketu(): array {
    $s = daxdb_sesion();
    if (daxdb_ping($s) !== '0') exit("as400.php: ping failed\n");
    $rows = $bytes = 0;
    $row = [];
    $c0 = cpu_ns();
    $t0 = hrtime(true);
    $c = daxdb_exec($s, '0', SQL);
    if ($GLOBALS['daxrc'] !== 0) exit("as400.php: rc={$GLOBALS['daxrc']} {$GLOBALS['daxtxt']}\n");
    while (($code = daxdb_fetch($c, $row)) === '') {
        ++$rows;
        foreach ($row as $v) $bytes += strlen($v);
    }
    $t1 = hrtime(true);
    $c1 = cpu_ns();
    daxdb_end($s);
    return [$rows, $bytes, $t1 - $t0, $c1 - $c0];
}

function frame($sock, string $payload): string {
    fwrite($sock, sprintf('%010d', strlen($payload) + 10) . $payload);
    $header = stream_get_contents($sock, 10);
    $n = (int)$header - 10;
    $body = '';
    while (strlen($body) < $n) {
        $chunk = fread($sock, $n - strlen($body));
        if ($chunk === '' || $chunk === false) exit("as400.php: the stand-in closed\n");
        $body .= $chunk;
    }
    return $body;
}

function read_raw(string $host, int $port): array {
    $sock = stream_socket_client("tcp://$host:$port");
    stream_set_read_buffer($sock, 0);
    frame($sock, sprintf('20%03d%05d%s', 1, 26, 'WWW_COMPRI=,WWW_EBCDIC=0'));
    frame($sock, sprintf('01%03d%05d%05d', 1, 4096, 15));
    $bytes = $batches = 0;
    $c0 = cpu_ns();
    $t0 = hrtime(true);
    $sql = str_replace('MERKO_', '', SQL);
    $reply = frame($sock, sprintf('02%03d%03d%5d%s', 1, 1, strlen($sql) + 13, $sql));
    $bytes += strlen($reply);
    $ilen = (int)substr($reply, 16, 5);
    $last = $reply[$ilen + 26] === '1';
    while (!$last) {
        $reply = frame($sock, sprintf('03%03d%03d%5d', 1, 1, 13));
        $bytes += strlen($reply);
        ++$batches;
        $last = $reply[18] === '1';
    }
    $t1 = hrtime(true);
    $c1 = cpu_ns();
    return [0, $bytes, $t1 - $t0, $c1 - $c0];
}

[$rows, $bytes, $ns, $cpu] = $argv[1] === 'raw' ? read_raw($argv[2], (int)$argv[3]) : read_ketu();
echo json_encode(['impl' => $argv[1], 'rows' => $rows, 'bytes' => $bytes, 'ns' => $ns, 'cpu_ns' => $cpu]), "\n";
