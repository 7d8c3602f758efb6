/* This is a generated file, edit the .stub.php file instead.
 * Stub hash: 3a1f1908124eb29049442438bcf58fa66611116b */
// clang-format off

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_sesion, 0, 0, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_end, 0, 1, _IS_BOOL, 0)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_search_ini, 0, 2, _IS_BOOL, 1)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_search_file, 0, 7, _IS_BOOL, 1)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para4, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para5, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para6, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para7, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_search_close, 0, 1, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_informa, 0, 4, _IS_BOOL, 1)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para4, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_revisa, 0, 1, _IS_BOOL, 1)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_entorno, 0, 1, _IS_BOOL, 1)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_exec, 0, 3, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_fetch, 0, 2, IS_STRING, 1)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_INFO(1, documento)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_diccio, 0, 2, IS_STRING, 1)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_INFO(1, documento)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_encrip_on, 0, 1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_encrip_off, 0, 1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_killdll, 0, 0, IS_NEVER, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_system, 0, 2, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_putenv, 0, 2, IS_NULL, 0)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_daxbase, 0, 2, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_entolocal, 0, 2, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_load, 0, 1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_usuario, 0, 1, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_idioma, 0, 1, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_valor, 0, 2, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_pantalla_grafico, 0, 5, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para4, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para5, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_lee_grafico, 0, 6, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para4, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para5, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para6, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_graba_grafico, 0, 6, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para4, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para5, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para6, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_grafico, 0, 3, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_graficot, 0, 3, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_kdaxinfo, 0, 0, IS_NULL, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_valida_usuario, 0, 4, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para4, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_tradu, 0, 3, MAY_BE_STRING|MAY_BE_FALSE)
	ZEND_ARG_TYPE_INFO(0, para1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para2, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, para3, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_daxdb_ping, 0, 1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_cmd, 0, 2, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_MASK_EX(arginfo_daxdb_cls, 0, 2, MAY_BE_STRING|MAY_BE_FALSE|MAY_BE_NULL)
	ZEND_ARG_TYPE_INFO(0, sesion, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, documento, IS_STRING, 0)
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_ketu_status, 0, 0, IS_ARRAY, 0)
ZEND_END_ARG_INFO()

ZEND_FUNCTION(daxdb_sesion);
ZEND_FUNCTION(daxdb_end);
ZEND_FUNCTION(daxdb_search_ini);
ZEND_FUNCTION(daxdb_search_file);
ZEND_FUNCTION(daxdb_search_close);
ZEND_FUNCTION(daxdb_informa);
ZEND_FUNCTION(daxdb_revisa);
ZEND_FUNCTION(daxdb_entorno);
ZEND_FUNCTION(daxdb_exec);
ZEND_FUNCTION(daxdb_fetch);
ZEND_FUNCTION(daxdb_diccio);
ZEND_FUNCTION(daxdb_encrip_on);
ZEND_FUNCTION(daxdb_encrip_off);
ZEND_FUNCTION(daxdb_killdll);
ZEND_FUNCTION(daxdb_system);
ZEND_FUNCTION(daxdb_putenv);
ZEND_FUNCTION(daxdb_daxbase);
ZEND_FUNCTION(daxdb_entolocal);
ZEND_FUNCTION(daxdb_load);
ZEND_FUNCTION(daxdb_usuario);
ZEND_FUNCTION(daxdb_idioma);
ZEND_FUNCTION(daxdb_valor);
ZEND_FUNCTION(daxdb_pantalla_grafico);
ZEND_FUNCTION(daxdb_lee_grafico);
ZEND_FUNCTION(daxdb_graba_grafico);
ZEND_FUNCTION(daxdb_grafico);
ZEND_FUNCTION(daxdb_graficot);
ZEND_FUNCTION(kdaxinfo);
ZEND_FUNCTION(daxdb_valida_usuario);
ZEND_FUNCTION(daxdb_tradu);
ZEND_FUNCTION(daxdb_ping);
ZEND_FUNCTION(daxdb_cmd);
ZEND_FUNCTION(daxdb_cls);
ZEND_FUNCTION(ketu_status);

static const zend_function_entry ext_functions[] = {
	ZEND_FE(daxdb_sesion, arginfo_daxdb_sesion)
	ZEND_FE(daxdb_end, arginfo_daxdb_end)
	ZEND_FE(daxdb_search_ini, arginfo_daxdb_search_ini)
	ZEND_FE(daxdb_search_file, arginfo_daxdb_search_file)
	ZEND_FE(daxdb_search_close, arginfo_daxdb_search_close)
	ZEND_FE(daxdb_informa, arginfo_daxdb_informa)
	ZEND_FE(daxdb_revisa, arginfo_daxdb_revisa)
	ZEND_FE(daxdb_entorno, arginfo_daxdb_entorno)
	ZEND_FE(daxdb_exec, arginfo_daxdb_exec)
	ZEND_FE(daxdb_fetch, arginfo_daxdb_fetch)
	ZEND_FE(daxdb_diccio, arginfo_daxdb_diccio)
	ZEND_FE(daxdb_encrip_on, arginfo_daxdb_encrip_on)
	ZEND_FE(daxdb_encrip_off, arginfo_daxdb_encrip_off)
	ZEND_FE(daxdb_killdll, arginfo_daxdb_killdll)
	ZEND_FE(daxdb_system, arginfo_daxdb_system)
	ZEND_FE(daxdb_putenv, arginfo_daxdb_putenv)
	ZEND_FE(daxdb_daxbase, arginfo_daxdb_daxbase)
	ZEND_FE(daxdb_entolocal, arginfo_daxdb_entolocal)
	ZEND_FE(daxdb_load, arginfo_daxdb_load)
	ZEND_FE(daxdb_usuario, arginfo_daxdb_usuario)
	ZEND_FE(daxdb_idioma, arginfo_daxdb_idioma)
	ZEND_FE(daxdb_valor, arginfo_daxdb_valor)
	ZEND_FE(daxdb_pantalla_grafico, arginfo_daxdb_pantalla_grafico)
	ZEND_FE(daxdb_lee_grafico, arginfo_daxdb_lee_grafico)
	ZEND_FE(daxdb_graba_grafico, arginfo_daxdb_graba_grafico)
	ZEND_FE(daxdb_grafico, arginfo_daxdb_grafico)
	ZEND_FE(daxdb_graficot, arginfo_daxdb_graficot)
	ZEND_FE(kdaxinfo, arginfo_kdaxinfo)
	ZEND_FE(daxdb_valida_usuario, arginfo_daxdb_valida_usuario)
	ZEND_FE(daxdb_tradu, arginfo_daxdb_tradu)
	ZEND_FE(daxdb_ping, arginfo_daxdb_ping)
	ZEND_FE(daxdb_cmd, arginfo_daxdb_cmd)
	ZEND_FE(daxdb_cls, arginfo_daxdb_cls)
	ZEND_FE(ketu_status, arginfo_ketu_status)
	ZEND_FE_END
};
