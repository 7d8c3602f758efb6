// The settings the Oracle call layer logs on with, and the connection string made from
// them. No ODBC type: the Oracle product and the doctor read these without the driver
// manager's headers (db/oracle/oci/logon.h has the connection itself).
#pragma once

#include <string>

namespace ketu {

struct OracleLogon {
  std::string user;      // WWW_NOMBREBD
  std::string password;  // WWW_PASSWD
  std::string tns;       // WWW_TNS
};

// The logon settings of the process's environment.
OracleLogon oracle_logon_settings();

// "DSN=<tns>" or the tns as given, then UID= and PWD= from the settings, each value in
// braces (closing braces doubled) when it holds a character that would end or open an
// attribute. with_password false writes the password as "xxxxx", for messages.
std::string oracle_connect_string(const OracleLogon& logon, bool with_password = true);

}  // namespace ketu
