<?php
// The process's count of calls the binding refused (ketu_status), for the binding test.
echo ketu_status()['calls_refused_by_binding'];
