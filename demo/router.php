<?php
// The built-in server's router for the demo: the module's own folders under the root
// (config/ with its settings, tmp/ with traces and logs) are never served; everything
// else is served as the built-in server would.
$path = rawurldecode((string)parse_url((string)($_SERVER['REQUEST_URI'] ?? '/'), PHP_URL_PATH));
$root = rtrim((string)$_SERVER['DOCUMENT_ROOT'], '/');
$real = realpath($root . $path);
foreach (['config', 'tmp'] as $private) {
    $dir = realpath("$root/$private");
    $named = preg_match('~(^|/)' . $private . '(/|$)~i', $path);
    if ($named || ($dir !== false && $real !== false && ($real === $dir || str_starts_with($real, "$dir/")))) {
        http_response_code(403);
        header('Content-Type: text/plain; charset=utf-8');
        echo "403 Forbidden\n";
        return true;
    }
}
return false;
