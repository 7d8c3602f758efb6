// How the Oracle call layer reaches its database: through the driver manager, with a
// connection string made from the logon settings. In the field WWW_TNS names the data
// source of the vendor's ODBC driver; a WWW_TNS holding "=" is a whole connection string
// and is used as given. The version 7 logon of the process and the version 8 session of
// the document transfers both log on this way, each with its own connection.
#pragma once

#include <sql.h>

#include <string>

#include "db/oracle/oci/logon_settings.h"

namespace ketu {

// One connection of the call layer, autocommit off (a statement's changes are seen by
// others at its commit).
struct OdbcLogon {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  int native = 0;         // the driver's code for a failed logon, else -1
  std::string reason;     // the driver's text for a failed logon
  std::string dbms_name;  // the database the driver reaches (SQL_DBMS_NAME)
  bool connected() const { return dbc != SQL_NULL_HDBC; }
};

OdbcLogon odbc_logon(const OracleLogon& logon);
// Disconnects and frees both handles (nothing for a logon that failed).
void odbc_logoff(OdbcLogon& l);

}  // namespace ketu
