<?php
// A session opened after the page's output started.
echo "output first\n";
var_dump(daxdb_sesion());
