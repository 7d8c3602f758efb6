<?php
// Signs a user in (u, p) and gives the session what the later calls reach: a page
// variable, a cursor on t, the user's document in row 1 of CLIENTES when doc=1, and a
// search output. Answers "session cursor".
$files = __DIR__ . "/files";
$u = preg_replace('/[^a-z]/', '', (string)($_GET['u'] ?? ''));
$s = daxdb_valida_usuario($u, (string)($_GET['p'] ?? ''), '', '');
daxdb_informa($s, 'DATO', "de-$u", '');
if (isset($_GET['doc'])) daxdb_graba_grafico($s, 'CLIENTES', 'FOTO', '1', "$files/doc-$u.bin", '');
daxdb_search_ini($s, "$files/search-$u.txt");
$c = daxdb_exec($s, '0', 'SELECT id, nombre FROM t ORDER BY id');
echo "$s $c";
