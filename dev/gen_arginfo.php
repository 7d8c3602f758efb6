<?php
// Generates the arginfo header of an extension from its stub file, in the form the
// Zend API expects: one arginfo block per function and the function-entry table.
// (PHP's own gen_stub.php needs a parser library that is not packaged here.)

if ($argc !== 3) {
    fwrite(STDERR, "usage: php gen_arginfo.php STUB.php OUT.h\n");
    exit(2);
}
[$_, $stubPath, $outPath] = $argv;
$stub = file_get_contents($stubPath);
if ($stub === false) {
    fwrite(STDERR, "cannot read $stubPath\n");
    exit(2);
}

const MASKS = [
    'string' => 'MAY_BE_STRING', 'bool' => 'MAY_BE_BOOL', 'false' => 'MAY_BE_FALSE',
    'true' => 'MAY_BE_TRUE', 'null' => 'MAY_BE_NULL', 'int' => 'MAY_BE_LONG',
    'float' => 'MAY_BE_DOUBLE', 'array' => 'MAY_BE_ARRAY',
];
const CODES = [
    'string' => 'IS_STRING', 'bool' => '_IS_BOOL', 'false' => 'IS_FALSE', 'true' => 'IS_TRUE',
    'null' => 'IS_NULL', 'int' => 'IS_LONG', 'float' => 'IS_DOUBLE', 'array' => 'IS_ARRAY',
    'never' => 'IS_NEVER', 'void' => 'IS_VOID', 'mixed' => 'IS_MIXED',
];

function typeParts(string $type): array {
    $type = trim($type);
    $nullable = false;
    if ($type[0] === '?') {
        $nullable = true;
        $type = substr($type, 1);
    }
    $parts = array_map('trim', explode('|', $type));
    if (in_array('null', $parts, true) && count($parts) > 1) {
        $nullable = true;
        $parts = array_values(array_diff($parts, ['null']));
    }
    return [$parts, $nullable];
}

function returnHeader(string $name, int $required, string $type): string {
    [$parts, $nullable] = typeParts($type);
    if (count($parts) === 1) {
        $code = CODES[$parts[0]] ?? throw new Exception("unknown type $type");
        return sprintf("ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_%s, 0, %d, %s, %d)\n",
            $name, $required, $code, $nullable ? 1 : 0);
    }
    $masks = array_map(fn($p) => MASKS[$p] ?? throw new Exception("unknown type $p"), $parts);
    if ($nullable) $masks[] = 'MAY_BE_NULL';
    return sprintf("ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_%s, 0, %d, %s)\n",
        $name, $required, implode('|', $masks));
}

function argLine(string $param): string {
    if (!preg_match('/^(?:(\??[\w|]+)\s+)?(&)?\$(\w+)$/', trim($param), $m)) {
        throw new Exception("cannot read parameter '$param'");
    }
    $type = $m[1] ?? '';
    $byRef = ($m[2] ?? '') === '&' ? 1 : 0;
    if ($type === '' || $type === 'mixed') return sprintf("\tZEND_ARG_INFO(%d, %s)\n", $byRef, $m[3]);
    [$parts, $nullable] = typeParts($type);
    return sprintf("\tZEND_ARG_TYPE_INFO(%d, %s, %s, %d)\n", $byRef, $m[3], CODES[$parts[0]], $nullable ? 1 : 0);
}

preg_match_all('/^function\s+(\w+)\s*\(([^)]*)\)\s*:\s*([^{]+?)\s*\{\}/m', $stub, $functions, PREG_SET_ORDER);
if (!$functions) {
    fwrite(STDERR, "no function in $stubPath\n");
    exit(1);
}

$out = "/* This is a generated file, edit the .stub.php file instead.\n"
     . " * Stub hash: " . sha1(str_replace("\r\n", "\n", $stub)) . " */\n"
     . "// clang-format off\n";
foreach ($functions as [$_, $name, $params, $return]) {
    $params = trim($params) === '' ? [] : explode(',', $params);
    $out .= "\n" . returnHeader($name, count($params), $return);
    foreach ($params as $param) $out .= argLine($param);
    $out .= "ZEND_END_ARG_INFO()\n";
}
$out .= "\n";
foreach ($functions as [$_, $name]) $out .= "ZEND_FUNCTION($name);\n";
$out .= "\nstatic const zend_function_entry ext_functions[] = {\n";
foreach ($functions as [$_, $name]) $out .= "\tZEND_FE($name, arginfo_$name)\n";
$out .= "\tZEND_FE_END\n};\n";

file_put_contents($outPath, $out);
