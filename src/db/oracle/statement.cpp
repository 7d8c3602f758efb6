// The Oracle branch of daxdb_exec: parse, the description and definition of a SELECT's
// columns, execute, and the commit of every statement that is not a SELECT.
#include <algorithm>
#include <cstring>

#include "db/oracle/oracle.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/text.h"

namespace ketu {
namespace {

constexpr int NAME_BUFFER = 90;
constexpr int LONGEST_NAME = 125;

// A failed call: reported, and its code is what the page receives as $daxrc.
bool failed(Process& p, int igene, int icursor, Cda* cda, const char* statement) {
  // The code stored in the area is the one cda holds after oci_error_cursor has run, so that call
  // must leave rc in place.
  oci_error_cursor(p, igene, icursor, cda, statement);
  p.cursor[icursor].area->error = cda->rc;
  return false;
}

void set_name(ColumnEntry& col, const char* name) {
  std::snprintf(col.nombre, sizeof col.nombre, "%s", name);
  col.name_length = static_cast<int32_t>(strnlen(col.nombre, sizeof col.nombre));
}

}  // namespace

int describe_define_oracle(Process& p, int igene, int icursor, Cda* cda) {
  WorkArea* a = p.cursor[icursor].area;
  a->ncolumnas = -1;
  slot_log1f(p, igene,
             "describe_define_oracle. cursor[%d].area->ncol(%d), cursor[%d].area->ssql(%s)\n<br>",
             icursor, a->ncol, icursor, a->ssql);
  for (int position = 1;; ++position) {
    if (position > MDEF) {
      // One column more than a cursor holds: the result cannot be shown whole.
      if (odescr(cda, position, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr) == oci::NOT_IN_SELECT_LIST)
        break;
      cda->rc = oci::NO_DRIVER_CODE;
      std::snprintf(a->serror, sizeof a->serror,
                    "Superado numero maximo MDEF ORACLE (maximo %d columnas)\n", MDEF);
      p.trace.error_log_entry(bare_sql_line(a->ssql) + a->serror, {});
      return -1;
    }
    const int f = ++a->ncolumnas;
    ColumnEntry& col = a->sql_def[f];
    // What the release of the area clears: this entry, and the value bytes written below.
    a->columns_written = std::max<int32_t>(a->columns_written, f + 1);
    char name[NAME_BUFFER] = "";
    int32_t name_length = sizeof name, dbsize = 0, dsize = 0;
    int16_t dbtype = 0, precision = 0, scale = 0, nullok = 0;
    if (odescr(cda, position, &dbsize, &dbtype, name, &name_length, &dsize, &precision, &scale,
               &nullok) != 0) {
      if (cda->rc == oci::NOT_IN_SELECT_LIST) break;
      oci_error_cursor(p, igene, icursor, cda, "");
      return -1;
    }
    if (char* blank = std::strchr(name, ' ')) *blank = '\0';
    if (name_length > LONGEST_NAME)
      set_name(col, strprintf("CAMPO%d", f).c_str());
    else
      set_name(col, name);
    col.dsize = dsize;
    col.precision = precision;
    col.scale = scale;
    col.dbtype = dbtype;
    col.nullok = nullok;
    col.indicador = 0;
    col.rcode = 0;
    col.bound_length = 0;
    slot_log1f(p, igene,
               "describe_define_oracle. *a* cursor[%d].area->sql_def[%d].nombre(%s), dbtype(%d), "
               "dsize(%d), precision(%d), scale(%d), nullok(%d)\n",
               icursor, f, col.nombre, col.dbtype, static_cast<int>(col.dsize), col.precision,
               col.scale, col.nullok);
    if (dbtype == oci::CLOB_TYPE || dbtype == oci::BLOB_TYPE) {
      // Documents are read with their own functions: the column is present and empty.
      slot_log1f(p, igene,
                 "describe_define_oracle. cursor[%d].area->sql_def[%d].nombre(%s) -> dbtype(%d) -> "
                 "OJO !!! CAMPO TIPO BLOB/CLOB\n",
                 icursor, f, col.nombre, dbtype);
      col.dbtype = oci::STRING_EXT;
      col.valor[0] = '\0';
      col.value_length = 0;
      col.written_extent = std::max<int32_t>(col.written_extent, 1);
      continue;
    }
    void* buf;
    int length;
    if (dbtype == oci::NUMBER_TYPE) {
      col.dsize = 18;
      if (col.scale != 0 || col.precision > 10) {
        col.dbtype = oci::FLOAT_EXT;
        buf = &col.dvalor;
        length = sizeof col.dvalor;
      } else {
        col.dbtype = oci::INTEGER_EXT;
        buf = &col.ivalor;
        length = sizeof col.ivalor;
      }
    } else {
      if (dbtype == oci::DATE_TYPE) col.precision = 9;
      if (dbtype == oci::ROWID_TYPE) col.precision = 18;
      col.dbtype = oci::STRING_EXT;
      buf = col.valor;
      // The described size: a value that outgrows it (drivers describe an unbounded
      // varchar as 255, SQLite its declared sizes) is read again whole at its fetch.
      length = col.dsize > 0 ? static_cast<int>(std::min<long>(col.dsize + 1, MAX_ITEM_BUFFER_SIZE))
                             : MAX_ITEM_BUFFER_SIZE;
      col.bound_length = length;
      // A fetch fills at most the defined length; finishing it writes one byte past.
      col.written_extent = std::max(col.written_extent, length + 1);
    }
    if (odefin(cda, position, buf, length, col.dbtype, -1, &col.indicador, &col.dsize,
               &col.rcode) != 0) {
      oci_error_cursor(p, igene, icursor, cda, "");
      return -1;
    }
  }
  --a->ncolumnas;
  return a->ncolumnas + 1;
}

// On false from a parse, execute or commit, failed has stored the code in the area. A SELECT is
// left executed on its cda with no row read yet.
bool exec_oracle(Process& p, int igene, int icursor, const std::string& sente, int hacer_odbc) {
  WorkArea* a = p.cursor[icursor].area;
  Cda* cda = cursor_cda(a);
  std::memcpy(a->ssql, sente.c_str(), sente.size() + 1);
  cda->rc = 0;
  a->serror[0] = '\0';
  // The statement and its commit (or the rollback of its failure) before any other.
  std::lock_guard statement(oracle_session(p).statement_lock);
  slot_log1f(p, igene, "daxdb_exec. oparse-ini. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
  if (oparse(cda, a->ssql) != 0) {
    slot_log1f(p, igene, "daxdb_exec. oparse-err. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
    a->ncol = -1;
    return failed(p, igene, icursor, cda, a->ssql);
  }
  slot_log1f(p, igene, "daxdb_exec. oparse-ok. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
  const bool select = cda->ft == oci::FT_SELECT;
  if (select) {
    slot_log1f(p, igene, "daxdb_exec. describe_define_oracle-ini. cursor[%d].area->ssql(%s)\n",
               icursor, a->ssql);
    a->ncol = static_cast<int16_t>(describe_define_oracle(p, igene, icursor, cda));
    slot_log1f(p, igene,
               "daxdb_exec. describe_define_oracle-fin. cursor[%d].area->ssql(%s), "
               "cursor[%d].area->ncol(%d)\n",
               icursor, a->ssql, icursor, a->ncol);
    for (int i = 0; i < a->ncol; ++i) {
      a->sql_def[i].valor[0] = '\0';
      a->sql_def[i].value_length = 0;
    }
  } else {
    a->ncol = -1;
  }
  slot_log1f(p, igene, "daxdb_exec. oexec-ini. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
  if (oexec(cda) != 0) {
    slot_log1f(p, igene, "daxdb_exec. oexec-err. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
    return failed(p, igene, icursor, cda, a->ssql);
  }
  slot_log1f(p, igene, "daxdb_exec. oexec-ok. cursor[%d].area->ssql(%s)\n", icursor, a->ssql);
  // Written for a SELECT too, whatever its text says; the *2* line is the one that marks a
  // statement going on to its commit.
  slot_log1f(p, igene, "daxdb_exec. *1* cursor[%d].area->cda.ft!=FT_SELECT\n", icursor);
  if (!select) {
    slot_log1f(p, igene, "daxdb_exec. *2* cursor[%d].area->cda.ft!=FT_SELECT\n", icursor);
    static constexpr const char* saux = "commit work";
    slot_log1f(p, igene, "daxdb_exec. oparse-ini. icursor(%d), saux(%s)\n", icursor, saux);
    // The commit is parsed into the same cda and replaces the statement just run, which is why a
    // SELECT, whose rows are still to be fetched, must not come here. If the commit fails, the
    // caller gets false although the statement itself executed.
    if (oparse(cda, saux) != 0) {
      slot_log1f(p, igene, "daxdb_exec. oparse-err. icursor(%d), saux(%s)\n", icursor, saux);
      return failed(p, igene, icursor, cda, saux);
    }
    slot_log1f(p, igene, "daxdb_exec. oexec-ini. icursor(%d), saux(%s)\n", icursor, saux);
    if (oexec(cda) != 0) {
      slot_log1f(p, igene, "daxdb_exec. oexec-err. icursor(%d), saux(%s)\n", icursor, saux);
      return failed(p, igene, icursor, cda, saux);
    }
    slot_log1f(p, igene, "daxdb_exec. oexec-ok. icursor(%d), saux(%s)\n", icursor, saux);
  }
  slot_log1f(p, igene, "daxdb_exec. icursor(%d). FINAL\n", icursor);
  return true;
}

}  // namespace ketu
