--TEST--
daxdb_tradu: the session's DAXIDIOMA by code or number, hits and misses, keys with quotes, no cursor claimed for the base language
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$backends = ketu_backends(<<<'SQL'
CREATE TABLE xw_ddescri (clave varchar(40), tipo varchar(5), t_es varchar(200), t_in varchar(200),
  t_fr varchar(200), t_pt varchar(200), t_ca varchar(200), t_al varchar(200), t_it varchar(200),
  t_ru varchar(200));
INSERT INTO xw_ddescri VALUES ('saludo', 'x', 'Hola', 'Hello   ', 'Bonjour', '', 'Bon dia', 'Hallo', 'Ciao', 'Privet');
INSERT INTO xw_ddescri VALUES ('l''clave', 'x', 'Con comilla', 'With a quote', '', '', '', '', '', '');
SQL, true);
ketu_each_backend($backends, <<<'PHP'
$s = daxdb_sesion();
echo "unset: ", daxdb_tradu($s, 'saludo', 'Hola'), "\n";
echo "the base language claims no cursor: next cursor is ", daxdb_exec($s, "0", "select 1"), "\n";
$cases = ['IN', 'FR', '3', 'PT', 'CA', 'RU', 'in', '9', 'ES', '', 'XX', '2x'];
foreach ($cases as $daxidioma) {
    $p = daxdb_sesion();
    daxdb_informa($p, 'DAXIDIOMA', $daxidioma, '');
    printf("%-4s %s\n", "[$daxidioma]", daxdb_tradu($p, 'saludo', 'Hola'));
    daxdb_end($p);
}
$p = daxdb_sesion();
daxdb_informa($p, 'DAXIDIOMA', 'IN', '');
echo "quoted key: ", daxdb_tradu($p, "l'clave", 'Con comilla'), "\n";
echo "injection: ", daxdb_tradu($p, "x' or clave like '%", 'base'), "\n";
echo "NUL in the key: ", daxdb_tradu($p, "saludo\0tail", 'base'), "\n";
echo "a second statement: ", daxdb_tradu($p, "x'; delete from xw_ddescri; --", 'base'), " then ", daxdb_tradu($p, "l'clave", 'Con comilla'), "\n";
echo "missing key: ", daxdb_tradu($p, 'nada', 'base'), "\n";
echo "long base text: ", strlen(daxdb_tradu($p, 'nada', str_repeat('b', 70000))), "\n";
var_dump(daxdb_tradu('12345678901', 'saludo', 'Hola'));
PHP);
ketu_drop_backends($backends);
?>
--EXPECTF--
== sqlite
unset: Hola
the base language claims no cursor: next cursor is 1
[IN] Hello
[FR] Bonjour
[3]  Bonjour
[PT] Hola
[CA] Bon dia
[RU] Privet
[in] Hola
[9]  Hola
[ES] Hola
[]   Hola
[XX] Hola
[2x] Hello
quoted key: With a quote
injection: base
NUL in the key: base
a second statement: base then With a quote
missing key: base
long base text: 70000

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
== postgresql
unset: Hola
the base language claims no cursor: next cursor is 1
[IN] Hello
[FR] Bonjour
[3]  Bonjour
[PT] Hola
[CA] Bon dia
[RU] Privet
[in] Hola
[9]  Hola
[ES] Hola
[]   Hola
[XX] Hola
[2x] Hello
quoted key: With a quote
injection: base
NUL in the key: base
a second statement: base then With a quote
missing key: base
long base text: 70000

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
== sqlserver
unset: Hola
the base language claims no cursor: next cursor is 1
[IN] Hello
[FR] Bonjour
[3]  Bonjour
[PT] Hola
[CA] Bon dia
[RU] Privet
[in] Hola
[9]  Hola
[ES] Hola
[]   Hola
[XX] Hola
[2x] Hello
quoted key: With a quote
injection: base
NUL in the key: base
a second statement: base then With a quote
missing key: base
long base text: 70000

Warning: Sesion pasa de la maxima longitud in %s on line %d
bool(false)
