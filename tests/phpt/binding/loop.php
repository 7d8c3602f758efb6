<?php
// A visitor counting through session numbers (and cursor numbers beside them): answers
// how many calls answered anything but the refusal, and whether any printed text holds
// a user's data.
$answered = 0;
$calls = 0;
ob_start();
for ($n = 1; $n <= 10000; ++$n) {
    $s = (string)$n;
    $calls += 4;
    if (daxdb_usuario($s) !== false) ++$answered;
    if (daxdb_valor($s, 'WWW_NOMBREBD') !== false) ++$answered;
    if (daxdb_revisa($s) !== false) ++$answered;
    $row = [];
    $code = daxdb_fetch((string)($n % 400), $row);
    if ($code !== '12' && $code !== '11') ++$answered;
}
$out = ob_get_clean();
echo "calls=$calls answered=$answered leaked=", (preg_match('/ana|pepe|de-|fila/', $out) ? 'yes' : 'no'), "\n";
