--TEST--
daxdb_valida_usuario on every product (the AS/400 link too): right and wrong passwords, quotes, a backtick and NUL bytes as data, scrambled names, the server's account, refused logins give their slot back
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE xw_usuarios (usuario varchar(40), password varchar(40), idioma varchar(10),
  menuinicio varchar(20), ipacceso varchar(20), tipousuario varchar(5));
INSERT INTO xw_usuarios VALUES ('ana', 's3cret', 'IN   ', 'menu', '', 'A');
INSERT INTO xw_usuarios VALUES ('o''brien', 'it''s', 'FRANCES', 'menu', '', 'B');
INSERT INTO xw_usuarios VALUES ('pepe', 'nadie-la-sabe', 'PT', 'menu', '', 'C');
SQL, true, true, true);
$check_secrets = true;
function after_backend($name, $root) {
    if (!$GLOBALS['check_secrets']) return;
    $found = [];
    foreach (glob("$root/tmp/*") as $f)
        foreach (['s3cret', 'nadie-la-sabe', 'wrong-one'] as $secret)
            if (strpos(file_get_contents($f), $secret) !== false) $found[] = basename($f) . ":$secret";
    echo "secrets under tmp: ", json_encode($found), "\n";
}
$page = <<<'PHP'
$cases = [
    'right' => ['ana', 's3cret'],
    'wrong' => ['ana', 'wrong-one'],
    'quote in both' => ["o'brien", "it's"],
    'injection' => ['ana', "' or '1'='1"],
    // The link's table sends the backtick as the EBCDIC apostrophe.
    'backtick injection' => ['ana', "` or 1=1 or `1`=`1"],
    'a second statement' => ["ana'; delete from xw_usuarios; --", "x; y"],
    'NUL after the password' => ['ana', "s3cret\0tail"],
    'empty' => ['', ''],
];
foreach ($cases as $what => [$user, $password]) {
    $s = daxdb_valida_usuario($user, $password, '', '');
    echo str_pad($what, 24), $s === '0' ? '0' : "session user=" . daxdb_usuario($s) . " idioma=" . daxdb_idioma($s), "\n";
    if ($s !== '0') daxdb_end($s);
}
// Refused logins give their slot and cursor back: far more of them than there are slots.
for ($i = 0; $i < 40; $i++) daxdb_valida_usuario('ana', "bad$i", '', '');
$s = daxdb_valida_usuario('ana', 's3cret', '', '');
echo "after 40 refused logins: ", $s === '0' ? 'refused' : 'accepted', ", daxdb_sesion ", daxdb_sesion() > 0 ? 'gets a slot' : 'gets none', "\n";
PHP;
ketu_each_backend($backends, $page, ['entorno.ini' => "WWW_TEST          1\nWWW_GLOBAL        4\n"]);
$check_secrets = false;

echo "-- scrambled names (WWW_ENCRIP_PASS in the slot INI file)\n";
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_valida_usuario(daxdb_encrip_on('ana'), daxdb_encrip_on('s3cret'), '', '');
echo "scrambled: ", $s === '0' ? '0' : daxdb_usuario($s), "\n";
echo "plain: ", daxdb_valida_usuario('ana', 's3cret', '', ''), "\n";
PHP, ['daxbase.ini' => "WWW_ENCRIP_PASS   1\n"]);

echo "-- the account the server authenticated\n";
$windows = <<<'PHP'
$s = daxdb_valida_usuario('ignored', 'ignored', '', '');
echo $s === '0' ? '0' : "user=" . daxdb_usuario($s) . " idioma=" . daxdb_idioma($s), "\n";
PHP;
ketu_each_backend($backends, $windows, [], ['WWW_IWINDOWS' => '1', 'WWW_IDOMAIN' => 'EMPRESA', 'LOGON_USER' => 'EMPRESA\\pepe']);
ketu_each_backend($backends, $windows, [], ['WWW_IWINDOWS' => '1', 'REMOTE_USER' => 'pepe']);
ketu_each_backend($backends, $windows, [], ['WWW_IWINDOWS' => '1', 'WWW_IDOMAIN' => 'EMPRESA', 'LOGON_USER' => 'pepe']);
ketu_each_backend($backends, $windows, [], ['WWW_IWINDOWS' => '1', 'ADMIN' => '1', 'LOGON_USER' => 'pepe']);
ketu_drop_backends($backends);
?>
--EXPECT--
== sqlite
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
== postgresql
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
== sqlserver
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
== oracle-sqlite
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
== oracle-postgresql
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
== as400
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
== as400-ebcdic
right                   session user=ana idioma=IN
wrong                   0
quote in both           session user=o'brien idioma=FRANC
injection               0
backtick injection      0
a second statement      0
NUL after the password  0
empty                   0
after 40 refused logins: accepted, daxdb_sesion gets a slot
secrets under tmp: []
-- scrambled names (WWW_ENCRIP_PASS in the slot INI file)
== sqlite
scrambled: ana
plain: 0
== postgresql
scrambled: ana
plain: 0
== sqlserver
scrambled: ana
plain: 0
== oracle-sqlite
scrambled: ana
plain: 0
== oracle-postgresql
scrambled: ana
plain: 0
== as400
scrambled: ana
plain: 0
== as400-ebcdic
scrambled: ana
plain: 0
-- the account the server authenticated
== sqlite
user=pepe idioma=PT
== postgresql
user=pepe idioma=PT
== sqlserver
user=pepe idioma=PT
== oracle-sqlite
user=pepe idioma=PT
== oracle-postgresql
user=pepe idioma=PT
== as400
user=pepe idioma=PT
== as400-ebcdic
user=pepe idioma=PT
== sqlite
user=pepe idioma=PT
== postgresql
user=pepe idioma=PT
== sqlserver
user=pepe idioma=PT
== oracle-sqlite
user=pepe idioma=PT
== oracle-postgresql
user=pepe idioma=PT
== as400
user=pepe idioma=PT
== as400-ebcdic
user=pepe idioma=PT
== sqlite
0
== postgresql
0
== sqlserver
0
== oracle-sqlite
0
== oracle-postgresql
0
== as400
0
== as400-ebcdic
0
== sqlite
0
== postgresql
0
== sqlserver
0
== oracle-sqlite
0
== oracle-postgresql
0
== as400
0
== as400-ebcdic
0
