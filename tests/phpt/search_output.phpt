--TEST--
Listing search output: a path over its field, a second daxdb_search_ini, a planted link, an unreadable listing, the slot's release
--SKIPIF--
<?php require __DIR__ . '/skipif.inc'; ?>
--FILE--
<?php
require __DIR__ . '/ketu_test.inc';
$root = ketu_root(['entorno.ini' => "WWW_TEST          0\n"]);
file_put_contents("$root/l.txt", "uno MADRID\ndos\ntres MADRID\n");
file_put_contents("$root/secreto.txt", "MADRID\n");
chmod("$root/secreto.txt", 0);
$unreadable = !is_readable("$root/secreto.txt");  // root reads anything
file_put_contents("$root/victima.txt", "intacto\n");
symlink("$root/victima.txt", "$root/tmp/enlace.html");
$long = "$root/tmp/" . str_repeat("p", 99 - strlen("$root/tmp/")) . "X";  // 100 characters
$r = ketu_php($root, <<<PHP
\$s = daxdb_sesion();
daxdb_search_ini(\$s, "$long");
daxdb_search_file(\$s, "$root/l.txt", "MADRID", "0", "S", "1", "0");
echo "too long: ", daxdb_search_close(\$s), " ", count(glob("$root/tmp/ppp*")), "\n";
daxdb_search_ini(\$s, "$root/tmp/enlace.html");
daxdb_search_file(\$s, "$root/l.txt", "MADRID", "0", "S", "1", "0");
echo "link: ", daxdb_search_close(\$s), " ", file_get_contents("$root/victima.txt");
daxdb_search_ini(\$s, "$root/tmp/a.txt");
daxdb_search_file(\$s, "$root/l.txt", "uno", "0", "S", "1", "0");
daxdb_search_ini(\$s, "$root/tmp/b.txt");   // closes a.txt first
echo "a: ", file_get_contents("$root/tmp/a.txt");
daxdb_search_file(\$s, "$root/l.txt", "MADRID", "0", "S", "1", "0");
echo "b: ", daxdb_search_close(\$s), "\n", file_get_contents("$root/tmp/b.txt");
daxdb_search_ini(\$s, "$root/tmp/d.txt");
daxdb_search_file(\$s, "$root/secreto.txt", "MADRID", "0", "S", "1", "0");
echo "unreadable: ", daxdb_search_close(\$s), "\n";
daxdb_search_ini(\$s, "$root/tmp/d.txt");
daxdb_search_file(\$s, "$root/l.txt\\0.pdf", "MADRID", "0", "S", "1", "0");
echo "zero byte: ", daxdb_search_close(\$s), "\n";
daxdb_search_ini(\$s, "$root/tmp/c.txt");
daxdb_search_file(\$s, "$root/l.txt", "tres", "0", "S", "1", "0");
daxdb_end(\$s);
echo "c: ", file_get_contents("$root/tmp/c.txt");
PHP);
echo str_replace($root, 'ROOT', $r['err']);
// Only a user other than root meets an unreadable listing.
echo str_replace($unreadable ? "" : "unreadable: 1", "unreadable: 0", $r['out']);
ketu_rm($root);
?>
--EXPECT--
ketu: ROOT/tmp/enlace.html is a symbolic link; nothing is written to it
too long: 0 0
link: 0 intacto
a: uno MADRID
b: 2
uno MADRID
tres MADRID
unreadable: 0
zero byte: 0
c: tres MADRID
