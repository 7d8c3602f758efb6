<?php

/**
 * The PHP surface of ketu. Every argument is a string; the second parameter of
 * daxdb_fetch and daxdb_diccio is filled in place. Regenerate ketu_arginfo.h with
 * `php dev/gen_arginfo.php src/php/ketu.stub.php src/php/ketu_arginfo.h`.
 *
 * @generate-function-entries
 */

function daxdb_sesion(): string {}

function daxdb_end(string $sesion): bool {}

function daxdb_search_ini(string $sesion, string $documento): ?bool {}

function daxdb_search_file(string $para1, string $para2, string $para3, string $para4, string $para5, string $para6, string $para7): ?bool {}

function daxdb_search_close(string $sesion): string|false {}

function daxdb_informa(string $para1, string $para2, string $para3, string $para4): ?bool {}

function daxdb_revisa(string $sesion): ?bool {}

function daxdb_entorno(string $sesion): ?bool {}

function daxdb_exec(string $para1, string $para2, string $para3): string|false {}

function daxdb_fetch(string $sesion, mixed &$documento): ?string {}

function daxdb_diccio(string $sesion, mixed &$documento): ?string {}

function daxdb_encrip_on(string $sesion): string {}

function daxdb_encrip_off(string $sesion): string {}

function daxdb_killdll(): never {}

function daxdb_system(string $sesion, string $documento): string|false {}

function daxdb_putenv(string $sesion, string $documento): null {}

function daxdb_daxbase(string $sesion, string $documento): string|false {}

function daxdb_entolocal(string $sesion, string $documento): string|false {}

function daxdb_load(string $sesion): string {}

function daxdb_usuario(string $sesion): string|false {}

function daxdb_idioma(string $sesion): string|false {}

function daxdb_valor(string $sesion, string $documento): string|false {}

function daxdb_pantalla_grafico(string $para1, string $para2, string $para3, string $para4, string $para5): string|false|null {}

function daxdb_lee_grafico(string $para1, string $para2, string $para3, string $para4, string $para5, string $para6): string|false|null {}

function daxdb_graba_grafico(string $para1, string $para2, string $para3, string $para4, string $para5, string $para6): string|false|null {}

function daxdb_grafico(string $para1, string $para2, string $para3): string|false|null {}

function daxdb_graficot(string $para1, string $para2, string $para3): string|false|null {}

function kdaxinfo(): null {}

function daxdb_valida_usuario(string $para1, string $para2, string $para3, string $para4): string {}

function daxdb_tradu(string $para1, string $para2, string $para3): string|false {}

function daxdb_ping(string $sesion): string {}

function daxdb_cmd(string $sesion, string $documento): string|false|null {}

function daxdb_cls(string $sesion, string $documento): string|false|null {}

/** What an operator or a health check asks of the running process (never a session's data). */
function ketu_status(): array {}
