// The module's version: phpversion('ketu'), php --ri ketu and the packages read it here.
#pragma once
#define KETU_VERSION "1.0.0"
