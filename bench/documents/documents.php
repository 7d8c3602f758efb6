<?php
// One measurement of the documents benchmark: a file stored into a row's long binary
// column and read back into another file, through one implementation; prints one line
// of JSON.
//
//   php -n -d extension=ketu.so -d extension=odbc -d extension=pdo -d extension=pdo_odbc \
//       -d extension=pdo_dblib \
//       bench/documents/documents.php IMPL DSN IN OUT
//
// IMPL is ketu (daxdb_graba_grafico, daxdb_lee_grafico on ODBC), oracle (the same on
// WWW_TIPOBD=ORACLE: BLOB transfers in pieces of 1,000,000 bytes), pdo (PDO_ODBC: a stream bound as
// PDO::PARAM_LOB for the store, a column bound as PDO::PARAM_LOB for the read), odbc
// (ext/odbc: the "'file'" parameter that odbc_execute streams from the file, and the read
// passed through odbc_binmode(ODBC_BINMODE_PASSTHRU) with odbc_longreadlen 0 into an output
// buffer that writes each piece to the file), dblib (PDO_DBLIB on SQL Server: a 0x literal
// in the statement for the store, the value as a string for the read) or copy (copy() of
// the file to a stored file and back: the floor). The table is docs (IDENTI integer, DOC
// long binary) with row 1; for SQL Server DSN is the stand-in's host:port.
// The connection is left out of the timing; the result is checked byte for byte by the
// caller.

function status_kb(string $field): int {
    preg_match('/^' . $field . ':\s+(\d+)\s+kB/m', file_get_contents('/proc/self/status'), $m);
    return (int)$m[1];
}

function fail(string $message): never {
    fwrite(STDERR, "documents.php: $message\n");
    exit(1);
}

[, $impl, $dsn, $in, $out] = $argv;
@unlink($out);
$base = status_kb('VmRSS');
switch ($impl) {
    case 'ketu':
    case 'oracle':
        // The Oracle way (WWW_TIPOBD=ORACLE) names the row by its key column, as text.
        $keys = $impl === 'oracle' ? 'IDENTI' : '';
        $s = daxdb_sesion();
        $t0 = hrtime(true);
        if (($r = daxdb_graba_grafico($s, 'docs', 'DOC', '1', $in, $keys)) !== '0') fail("graba: $r {$GLOBALS['daxtxt']}");
        $t1 = hrtime(true);
        if (($r = daxdb_lee_grafico($s, 'docs', 'DOC', '1', $out, $keys)) !== '0') fail("lee: $r {$GLOBALS['daxtxt']}");
        $t2 = hrtime(true);
        break;
    case 'pdo':
        $pdo = new PDO("odbc:$dsn", null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        $t0 = hrtime(true);
        $st = $pdo->prepare('UPDATE docs SET DOC = ? WHERE IDENTI = 1');
        $fp = fopen($in, 'rb');
        $st->bindParam(1, $fp, PDO::PARAM_LOB);
        $st->execute();
        fclose($fp);
        $t1 = hrtime(true);
        $st = $pdo->prepare('SELECT DOC FROM docs WHERE IDENTI = 1');
        $st->execute();
        $st->bindColumn(1, $lob, PDO::PARAM_LOB);
        $st->fetch(PDO::FETCH_BOUND);
        $fp = fopen($out, 'wb');
        is_resource($lob) ? stream_copy_to_stream($lob, $fp) : fwrite($fp, $lob);
        fclose($fp);
        $st = null;
        $lob = null;
        $t2 = hrtime(true);
        break;
    case 'odbc':
        $conn = odbc_connect($dsn, '', '') or fail('odbc_connect: ' . odbc_errormsg());
        $t0 = hrtime(true);
        $st = odbc_prepare($conn, 'UPDATE docs SET DOC = ? WHERE IDENTI = 1');
        if (!$st || !odbc_execute($st, ["'$in'"])) fail('odbc_execute: ' . odbc_errormsg($conn));
        $t1 = hrtime(true);
        $res = odbc_exec($conn, 'SELECT DOC FROM docs WHERE IDENTI = 1');
        odbc_binmode($res, ODBC_BINMODE_PASSTHRU);
        odbc_longreadlen($res, 0);
        odbc_fetch_row($res) or fail('odbc_fetch_row: ' . odbc_errormsg($conn));
        $fp = fopen($out, 'wb');
        ob_start(function (string $piece) use ($fp) { fwrite($fp, $piece); return ''; }, 65536);
        odbc_result($res, 1);
        ob_end_flush();
        fclose($fp);
        odbc_free_result($res);
        $t2 = hrtime(true);
        break;
    case 'dblib':
        // SQL Server through PDO_DBLIB: its parameters are quoted into the statement text, which
        // carries no binary string whole, so the document goes as a 0x literal, the way pages
        // on it do; the read gets the value as one string.
        $pdo = new PDO("dblib:host=$dsn;dbname=ketudb", 'ketu', 'pw', [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        $pdo->exec('SET TEXTSIZE 2147483647');
        $t0 = hrtime(true);
        $pdo->exec('UPDATE docs SET DOC = 0x' . bin2hex(file_get_contents($in)) . ' WHERE IDENTI = 1');
        $t1 = hrtime(true);
        $value = $pdo->query('SELECT DOC FROM docs WHERE IDENTI = 1')->fetchColumn();
        file_put_contents($out, $value);
        $value = null;
        $t2 = hrtime(true);
        break;
    case 'copy':
        $stored = "$out.stored";
        $t0 = hrtime(true);
        copy($in, $stored) or fail('copy');
        $t1 = hrtime(true);
        copy($stored, $out) or fail('copy back');
        $t2 = hrtime(true);
        unlink($stored);
        break;
    default:
        fail("unknown implementation $impl");
}
echo json_encode(['impl' => $impl, 'bytes' => filesize($in), 'store_s' => ($t1 - $t0) / 1e9,
                  'read_s' => ($t2 - $t1) / 1e9, 'peak_kb' => status_kb('VmHWM'), 'base_kb' => $base]), "\n";
