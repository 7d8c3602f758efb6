<?php
// The load and the checks of the worker test. It fires a bounded number of concurrent
// requests at a server that forks its workers after module start-up (php-fpm over
// FastCGI, the built-in server over HTTP/1.0) and checks what the answers and /proc
// show: each worker holds a process number of its own (the master keeps 1), sessions
// held at the same time never collide, each worker talks to the database on a
// connection it opened itself and, with --kill, that the number of a worker killed
// with SIGKILL is claimed again by the worker that replaces it. The built-in server's
// parent serves requests too, as number 1 on its own start-up connection
// (--master-serves).
//
//   php -n workers_client.php --server=fpm|cli --addr=127.0.0.1:PORT --page=ABS_PATH
//       --root=WWW_ROOT --master=PID --workers=N --nglobal=N [--pg-port=PORT]
//       [--master-serves] [--kill]
// Prints what it saw; exits 1 with the reason on the first failed check.

final class Failure extends RuntimeException {}

function fail(string $why): never {
    throw new Failure($why);
}

function check(bool $ok, string $why): void {
    if (!$ok) fail($why);
}

function digits(mixed $v): bool {
    return is_string($v) && preg_match('/^[0-9]+$/', $v) === 1;
}

function options(array $argv): array {
    $o = [];
    foreach (array_slice($argv, 1) as $arg) {
        check(str_starts_with($arg, '--'), "unknown argument $arg");
        [$k, $v] = array_pad(explode('=', substr($arg, 2), 2), 2, '1');
        $o[$k] = $v;
    }
    foreach (['server', 'addr', 'page', 'root', 'master', 'workers', 'nglobal'] as $k) {
        check(isset($o[$k]), "--$k is required");
    }
    return $o;
}

// ---- requests ------------------------------------------------------------------

function fcgi_record(int $type, string $content): string {
    return pack('CCnnCC', 1, $type, 1, strlen($content), 0, 0) . $content;
}

function fcgi_pair(string $name, string $value): string {
    $length = fn(int $n) => $n < 128 ? chr($n) : pack('N', $n | 0x80000000);
    return $length(strlen($name)) . $length(strlen($value)) . $name . $value;
}

function request_bytes(array $o, string $query): string {
    $uri = '/' . basename($o['page']) . '?' . $query;
    if ($o['server'] === 'cli') {
        return "GET $uri HTTP/1.0\r\nHost: {$o['addr']}\r\n\r\n";
    }
    $params = [
        'GATEWAY_INTERFACE' => 'CGI/1.1', 'REQUEST_METHOD' => 'GET', 'SERVER_PROTOCOL' => 'HTTP/1.0',
        'SCRIPT_FILENAME' => $o['page'], 'SCRIPT_NAME' => '/' . basename($o['page']),
        'DOCUMENT_ROOT' => dirname($o['page']), 'REQUEST_URI' => $uri, 'QUERY_STRING' => $query,
        'SERVER_NAME' => '127.0.0.1', 'SERVER_PORT' => '80', 'REMOTE_ADDR' => '127.0.0.1',
    ];
    $pairs = '';
    foreach ($params as $k => $v) $pairs .= fcgi_pair($k, $v);
    // BEGIN_REQUEST as a responder without keep-alive: the server closes after the answer.
    return fcgi_record(1, pack('nCx5', 1, 0)) . fcgi_record(4, $pairs) . fcgi_record(4, '') . fcgi_record(5, '');
}

// The page's answer out of the raw bytes, or a failure that shows them.
function parse_answer(string $server, string $raw): array {
    $stderr = '';
    if ($server === 'fpm') {
        $stdout = '';
        $ended = false;
        for ($at = 0; $at + 8 <= strlen($raw);) {
            $h = unpack('Cversion/Ctype/nid/nlength/Cpadding', $raw, $at);
            $content = substr($raw, $at + 8, $h['length']);
            $at += 8 + $h['length'] + $h['padding'];
            if ($h['type'] === 6) $stdout .= $content;
            elseif ($h['type'] === 7) $stderr .= $content;
            elseif ($h['type'] === 3) $ended = true;
        }
        check($ended, "FastCGI answer without END_REQUEST: " . json_encode($raw));
        [$head, $body] = array_pad(explode("\r\n\r\n", $stdout, 2), 2, '');
        $status = preg_match('/^Status: (\d+)/mi', $head, $m) ? (int)$m[1] : 200;
    } else {
        [$head, $body] = array_pad(explode("\r\n\r\n", $raw, 2), 2, '');
        $status = preg_match('#^HTTP/1\.\d (\d+)#', $head, $m) ? (int)$m[1] : 0;
    }
    $answer = json_decode($body, true);
    check($status === 200 && $stderr === '' && is_array($answer),
          "bad answer (status $status): " . json_encode($body) . ($stderr !== '' ? " stderr: $stderr" : ''));
    return $answer;
}

// Sends $count requests, at most $concurrency at a time; every one must be answered.
function fire(array $o, int $count, int $concurrency, string $query, float $timeout = 60): array {
    $bytes = request_bytes($o, $query);
    $deadline = microtime(true) + $timeout;
    $open = [];
    $answers = [];
    while ($count > 0 || $open) {
        while ($count > 0 && count($open) < $concurrency) {
            $s = stream_socket_client("tcp://{$o['addr']}", $errno, $errstr, 5);
            check($s !== false, "connect to {$o['addr']}: $errstr");
            for ($sent = 0; $sent < strlen($bytes);) {
                $n = fwrite($s, substr($bytes, $sent));
                check($n !== false && $n > 0, "write to {$o['addr']} failed");
                $sent += $n;
            }
            stream_set_blocking($s, false);
            $open[(int)$s] = ['socket' => $s, 'raw' => ''];
            --$count;
        }
        $left = $deadline - microtime(true);
        check($left > 0, count($open) . " requests unanswered after {$timeout}s");
        $read = array_column($open, 'socket');
        $write = $except = null;
        if (stream_select($read, $write, $except, (int)$left, (int)(fmod($left, 1) * 1e6)) === false) fail('select failed');
        foreach ($read as $s) {
            $chunk = fread($s, 65536);
            if ($chunk !== false && $chunk !== '') {
                $open[(int)$s]['raw'] .= $chunk;
            } elseif (feof($s)) {
                $answers[] = parse_answer($o['server'], $open[(int)$s]['raw']);
                fclose($s);
                unset($open[(int)$s]);
            }
        }
    }
    return $answers;
}

// ---- what /proc shows ------------------------------------------------------------

// Live (not zombie) children of $ppid.
function children_of(int $ppid): array {
    $kids = [];
    foreach (glob('/proc/[0-9]*/stat') as $file) {
        $stat = @file_get_contents($file);
        if ($stat === false) continue;
        $fields = explode(' ', substr($stat, strrpos($stat, ')') + 2));
        if ((int)$fields[1] === $ppid && $fields[0] !== 'Z') $kids[] = (int)basename(dirname($file));
    }
    sort($kids);
    return $kids;
}

// Local ports of the TCP connections $pid holds open to 127.0.0.1:$remote_port.
function ports_to(int $pid, int $remote_port): array {
    $inodes = [];
    foreach (glob("/proc/$pid/fd/*") as $fd) {
        $link = @readlink($fd);
        if ($link !== false && preg_match('/^socket:\[(\d+)\]$/', $link, $m)) $inodes[$m[1]] = true;
    }
    $ports = [];
    foreach (array_slice(file("/proc/$pid/net/tcp", FILE_IGNORE_NEW_LINES), 1) as $line) {
        $f = preg_split('/\s+/', trim($line));
        [, $local] = explode(':', $f[1]);
        [, $remote] = explode(':', $f[2]);
        if (hexdec($remote) === $remote_port && isset($inodes[$f[9]])) $ports[] = hexdec($local);
    }
    sort($ports);
    return $ports;
}

function ctl_pid(string $root, int $number): string {
    $text = @file_get_contents("$root/tmp/iis_$number.ctl");
    return $text === false ? '(no file)' : json_encode($text);
}

// ---- the checks --------------------------------------------------------------------

// Checks one batch of answers against the live workers; returns pid => what it holds.
function check_answers(array $o, array $answers, array $live, string $what, bool $concurrent = true): array {
    $nglobal = (int)$o['nglobal'];
    $master = (int)$o['master'];
    $workers = [];
    foreach ($answers as $a) {
        $pid = (int)$a['pid'];
        check(in_array($pid, $live, true), "$what: answered by pid $pid, not a live worker of $master (" . implode(',', $live) . ")");
        check($a['ended'] === [true, true], "$what: daxdb_end failed in pid $pid: " . json_encode($a));
        [$s1, $s2] = $a['sessions'];
        check(digits($s1) && digits($s2) && $s1 !== $s2, "$what: pid $pid was given sessions " . json_encode($a['sessions']));
        $number = intdiv((int)$s1 - 1, $nglobal) + 1;
        check(intdiv((int)$s2 - 1, $nglobal) + 1 === $number,
              "$what: pid $pid gave sessions $s1 and $s2 of two process numbers (nglobal $nglobal)");
        $w = &$workers[$pid];
        $w['numbers'][$number] = true;
        $w['requests'] = ($w['requests'] ?? 0) + 1;
        if (isset($o['pg-port'])) {
            $db = $a['db'] ?? [];
            check(($db['rc'] ?? null) === '' && digits($db['row']['backend'] ?? '') && digits($db['row']['port'] ?? ''),
                  "$what: pid $pid: the database query failed: " . json_encode($db));
            $w['backends'][$db['row']['backend']] = true;
            $w['ports'][(int)$db['row']['port']] = true;
        }
        unset($w);
    }

    check(ctl_pid($o['root'], 1) === json_encode("pid: $master\n"),
          "$what: iis_1.ctl should name the master $master, holds " . ctl_pid($o['root'], 1));
    $master_ports = isset($o['pg-port']) ? ports_to($master, (int)$o['pg-port']) : [];
    if (isset($o['pg-port'])) check($master_ports !== [], "$what: the master $master holds no database connection");

    $by_number = [];
    foreach ($workers as $pid => &$w) {
        $numbers = array_keys($w['numbers']);
        check(count($numbers) === 1, "$what: pid $pid handed out sessions of process numbers " . implode(',', $numbers));
        $w['number'] = $numbers[0];
        if ($pid === $master) {
            check($w['number'] === 1, "$what: the master $master answers as number {$w['number']}");
        } else {
            check($w['number'] !== 1, "$what: worker $pid uses process number 1, the master's");
        }
        if (isset($by_number[$w['number']])) fail("$what: workers {$by_number[$w['number']]} and $pid both use process number {$w['number']}");
        $by_number[$w['number']] = $pid;
        check(ctl_pid($o['root'], $w['number']) === json_encode("pid: $pid\n"),
              "$what: iis_{$w['number']}.ctl should name $pid, holds " . ctl_pid($o['root'], $w['number']));
        if (isset($o['pg-port'])) {
            $backends = array_keys($w['backends']);
            $ports = array_keys($w['ports']);
            check(count($backends) === 1 && count($ports) === 1,
                  "$what: pid $pid spoke to backends " . implode(',', $backends) . " from ports " . implode(',', $ports));
            [$w['backend'], $w['port']] = [$backends[0], $ports[0]];
            check($pid === $master || !in_array($w['port'], $master_ports, true),
                  "$what: worker $pid queries on the master's connection (port {$w['port']}, backend {$w['backend']})");
            check(in_array($w['port'], ports_to($pid, (int)$o['pg-port']), true),
                  "$what: worker $pid reports client port {$w['port']}, which is not one of its sockets");
        }
    }
    unset($w);
    if (isset($o['pg-port'])) {
        $backends = array_column($workers, 'backend');
        check(count(array_unique($backends)) === count($backends), "$what: workers share a backend: " . json_encode($workers));
    }

    // Sessions held at the same time are never equal, and the holds did overlap.
    $overlaps = 0;
    $n = count($answers);
    for ($i = 0; $i < $n; ++$i) {
        for ($j = $i + 1; $j < $n; ++$j) {
            [$a, $b] = [$answers[$i], $answers[$j]];
            if ($a['got'] >= $b['released'] || $b['got'] >= $a['released']) continue;
            $shared = array_intersect($a['sessions'], $b['sessions']);
            check($shared === [], "$what: session " . implode(',', $shared) . " held at once by pids {$a['pid']} and {$b['pid']}");
            if ($a['pid'] !== $b['pid']) ++$overlaps;
        }
    }
    check($overlaps > 0 || !$concurrent, "$what: no two workers ever held sessions at the same time; the load proves nothing");

    ksort($workers);
    $shown = [];
    foreach ($workers as $pid => $w) {
        $shown[] = "$pid->{$w['number']}" . (isset($w['backend']) ? "(backend {$w['backend']})" : '') . " x{$w['requests']}";
    }
    printf("%s: %d answers, %d concurrent holds across workers; pid->number: %s\n",
           $what, count($answers), $overlaps, implode(', ', $shown));
    return $workers;
}

// Waits (bounded) until the master has $count live children.
function wait_for_children(int $master, int $count, float $timeout, array $not = []): array {
    $deadline = microtime(true) + $timeout;
    do {
        $kids = children_of($master);
        if (count($kids) === $count && !array_intersect($kids, $not)) return $kids;
        usleep(50000);
    } while (microtime(true) < $deadline);
    fail("master $master has children " . implode(',', $kids) . " after {$timeout}s, expected $count" .
         ($not ? " without " . implode(',', $not) : ''));
}

function run(array $o): void {
    $master = (int)$o['master'];
    $count = (int)$o['workers'];
    $query = 'hold_us=20000' . (isset($o['pg-port']) ? '&db=1' : '');
    $what = $o['server'];
    $kids = wait_for_children($master, $count, 20);
    $serving = isset($o['master-serves']) ? [$master, ...$kids] : $kids;
    $answered = fn(array $answers) => array_values(array_intersect($kids, array_column($answers, 'pid')));

    // One request at a time first: a worker that shares its parent's connection still
    // answers then, and is named, where under load the shared socket may just hang.
    check_answers($o, fire($o, 8, 1, $query), $serving, "$what one at a time", false);

    // Every worker takes part: loads of 200 requests, 16 at a time, until each has answered.
    $answers = [];
    for ($round = 0; $round < 5 && $answered($answers) !== $kids; ++$round) {
        $answers = array_merge($answers, fire($o, 200, 16, $query));
    }
    $workers = check_answers($o, $answers, $serving, $what);
    check($answered($answers) === $kids, "$what: only " . implode(',', $answered($answers)) . " of the workers " .
          implode(',', $kids) . " answered");
    // Claims scan from 1 upward and the master holds 1: the workers hold 2..N+1.
    $numbers = array_map(fn($pid) => $workers[$pid]['number'], $kids);
    sort($numbers);
    check($numbers === range(2, $count + 1), "$what: workers hold numbers " . implode(',', $numbers));
    if (!isset($o['kill'])) return;

    // SIGKILL the worker holding 3: its replacement, scanning from 1, must claim 3 again.
    $victim = (int)array_keys(array_filter($workers, fn($w) => $w['number'] === 3))[0];
    exec("kill -KILL $victim", $out, $rc);
    check($rc === 0, "could not kill worker $victim");
    $live = wait_for_children($master, $count, 20, [$victim]);
    $fresh = array_values(array_diff($live, array_keys($workers)));
    check(count($fresh) === 1, "$what: after killing $victim the workers are " . implode(',', $live));
    $fresh = $fresh[0];
    printf("%s: killed worker %d (number 3); replacement %d\n", $what, $victim, $fresh);

    $answers = [];
    for ($round = 0; $round < 5 && !in_array($fresh, array_column($answers, 'pid'), true); ++$round) {
        $answers = array_merge($answers, fire($o, 64, 16, $query));
    }
    $after = check_answers($o, $answers, isset($o['master-serves']) ? [$master, ...$live] : $live, "$what after kill");
    check(isset($after[$fresh]), "$what: the replacement worker $fresh never answered");
    check($after[$fresh]['number'] === 3, "$what: the replacement $fresh claimed number {$after[$fresh]['number']}, not 3");
    foreach ($after as $pid => $w) {
        if ($pid !== $fresh && $w['number'] !== $workers[$pid]['number'])
            fail("$what: worker $pid moved from number {$workers[$pid]['number']} to {$w['number']}");
    }
}

// Any warning is a fault of the test, except where @ says a race is expected (a
// process that ends while /proc is read).
set_error_handler(function (int $level, string $message, string $file, int $line) {
    if (!(error_reporting() & $level)) return true;
    throw new Failure("$message at line $line");
});
try {
    run(options($argv));
} catch (Failure $e) {
    fwrite(STDERR, "FAIL: " . $e->getMessage() . "\n");
    exit(1);
}
