--TEST--
entorno.ini: name in columns 1-18, value from 19, quotes, comments; passwords never reach the trace
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$ini = implode("\n", [
    "WWW_TEST          1",
    "# a comment       X",
    "\$ also skipped    X",
    "",
    "SHORT             \"two words\"   ",
    "ONLYQUOTE         \"",
    "NOVALUE",
    "WWW_TESTX       1",
    "WWW_PASSWD        s3cret",
    "WWW_PASSWDE       0a0b0c",
    "WWW_DSN           DSN=x;UID=u;PWD=hidden;Port=1",
    "WWW_GLOBAL        7\r",
    "DUP               first",
    "DUP               second",
]) . "\n";
$root = ketu_root(['entorno.ini' => $ini]);
$r = ketu_php($root, 'foreach (["SHORT","ONLYQUOTE","NOVALUE","WWW_TESTX       1","WWW_GLOBAL","DUP","WWW_DSN"] as $n) var_dump(getenv($n));');
echo $r['out'];
$trace = ketu_trace($root);
$lines = array_values(array_filter(explode("\n", $trace), fn($l) => strpos($l, "\t") !== false));
echo implode("\n", $lines), "\n";
var_dump(strpos($trace, 's3cret'), strpos($trace, 'hidden'), strpos($trace, '0a0b0c'));
echo preg_replace('/.*(carga entorno [^\n]*).*/s', '$1', $trace), "\n";
ketu_rm($root);
?>
--EXPECT--
string(9) "two words"
string(1) """
bool(false)
bool(false)
string(1) "7"
string(6) "second"
string(29) "DSN=x;UID=u;PWD=hidden;Port=1"
WWW_TEST	1
SHORT		two words
ONLYQUOTE	"
WWW_PASSWD	xxxxx
WWW_PASSWDE	xxxxx
WWW_DSN		DSN=x;UID=u;PWD=xxxxx;Port=1
WWW_GLOBAL	7
DUP		first
DUP		second
bool(false)
bool(false)
bool(false)
carga entorno (0,0,0) io_test=1
