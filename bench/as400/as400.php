<?php
// One measurement of the AS/400 link benchmark: read every row of the benchmark table
// and print one line of JSON with the rows, the wall time and the CPU time of this
// process (user + system) for the statement and the read loop.
//
//   php -n -d extension=ketu.so bench/as400/as400.php ketu      (the link or ODBC, as the
//                                                           module's settings say)
//   php -n -d extension=ketu.so bench/as400/as400.php fetch     (the same, the rows fetched
//                                                           and not looked at)
//   php -n bench/as400/as400.php raw HOST PORT                  (the same frames, read raw)
//
// "ketu" is a page that looks at every value it fetches (its loop over the row's ten
// values is the page's own cost); "fetch" only fetches, so its CPU is the client's:
// the module and PHP's call and array writes. "raw" is the listener-side limit: it asks
// for the same batches and only reads their bytes (frame header and last-batch flag),
// without making rows of them. CPU is reported as user and system time apart too.

const SQL = 'SELECT id, code, name, city, amount, price, qty, created, updated, note FROM MERKO_T';

function cpu_parts(): array {
    $u = getrusage();
    return [$u['ru_utime.tv_sec'] * 1000000000 + $u['ru_utime.tv_usec'] * 1000,
            $u['ru_stime.tv_sec'] * 1000000000 + $u['ru_stime.tv_usec'] * 1000];
}

function read_ketu(bool $look): array {
    $s = daxdb_sesion();
    if (daxdb_ping($s) !== '0') exit("as400.php: ping failed\n");
    $rows = $bytes = 0;
    $row = [];
    $p0 = cpu_parts();
    $t0 = hrtime(true);
    $c = daxdb_exec($s, '0', SQL);
    if ($GLOBALS['daxrc'] !== 0) exit("as400.php: rc={$GLOBALS['daxrc']} {$GLOBALS['daxtxt']}\n");
    if ($look) {
        while (($code = daxdb_fetch($c, $row)) === '') {
            ++$rows;
            foreach ($row as $v) $bytes += strlen($v);
        }
    } else {
        while (daxdb_fetch($c, $row) === '') ++$rows;
    }
    $t1 = hrtime(true);
    $p1 = cpu_parts();
    daxdb_end($s);
    return [$rows, $bytes, $t1 - $t0, $p1[0] + $p1[1] - $p0[0] - $p0[1], $p1[0] - $p0[0], $p1[1] - $p0[1]];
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
    $p0 = cpu_parts();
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
    $p1 = cpu_parts();
    return [0, $bytes, $t1 - $t0, $p1[0] + $p1[1] - $p0[0] - $p0[1], $p1[0] - $p0[0], $p1[1] - $p0[1]];
}

[$rows, $bytes, $ns, $cpu, $user, $system] =
    $argv[1] === 'raw' ? read_raw($argv[2], (int)$argv[3]) : read_ketu($argv[1] !== 'fetch');
echo json_encode(['impl' => $argv[1], 'rows' => $rows, 'bytes' => $bytes, 'ns' => $ns, 'cpu_ns' => $cpu,
                  'user_ns' => $user, 'system_ns' => $system]), "\n";
