<?php
// A session opened before any output, its number answered.
echo daxdb_sesion();
