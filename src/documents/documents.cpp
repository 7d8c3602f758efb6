#include "documents/documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "db/cursors.h"
#include "db/product.h"
#include "db/routing.h"
#include "documents/condition.h"
#include "documents/sinks.h"
#include "module/host.h"
#include "module/process.h"
#include "module/sql_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace ketu {
namespace {

// Whether the list holds the table, with the comparison trace of each entry.
bool listed(Process& p, int igene, const TableList& list, const std::string& table) {
  for (int i = 0; i <= list.last && i < static_cast<int>(list.entries.size()); ++i) {
    const bool equal = list.entries[i] == table;
    slot_log1f(p, igene, "[%s] [%s] (%d)\n", list.entries[i].c_str(), table.c_str(), equal ? 0 : 1);
    if (equal) return true;
  }
  return false;
}

DocumentRoute route_for(Process& p, int igene, const std::string& table) {
  const DocumentLists lists = document_lists(p.settings);
  const bool in_sqlini = lists.sqlini && !p.sqlini.absent() && listed(p, igene, p.sqlini, table);
  const bool in_db400 =
      lists.db400ini && !p.db400ini.absent() && listed(p, igene, p.db400ini, table);
  return document_route(p.settings, in_sqlini, in_db400);
}

// The page learns how a call failed through the result variables, as from a statement.
// The texts are the call's own copies: an assignment may run page code.
DocAnswer report_failure(Host& host, const std::string& sql, const std::string& txt, long long rc) {
  host.set_global("daxsql", sql);
  host.set_global("daxtxt", txt);
  host.set_global("daxrc", rc);
  return DocAnswer::failed;
}

// A call that cannot go on.
DocAnswer refuse(Process& p, Host& host, int igene, const char* function, const std::string& why) {
  slot_log1f(p, igene, "%s. rechazado: %s\n", function, why.c_str());
  return report_failure(host, "", why, -1);
}

// The product's failure, as the cursor's error and serror hold it.
DocAnswer product_failed(const DocumentCall& c) {
  const WorkArea* a = c.p.cursor[c.icursor].area;
  slot_log1f(c.p, c.igene, "daxdb_exec. Asigna error (%d) (%s)\n", a->error, a->serror);
  return report_failure(c.host, a->ssql, a->serror, a->error);
}

std::string no_way(const Process& p, const char* what) {
  return strprintf("Ninguna conexion puede %s (tipobd=%d tipobd1=%d)", what, p.settings.tipobd,
                   p.settings.tipobd1);
}

// The slot's document cursor, claimed once and kept: 0 when none is free.
int document_cursor(Process& p, Host& host, int igene, const char* function) {
  General& g = p.general[igene];
  slot_log1f(p, igene, "%s. icurgrafico=(%d)\n", function, g.icurgrafico);
  if (g.icurgrafico <= 0) {
    slot_log1f(p, igene, "%s. va a nuevo_cursor icurgrafico=(%d)\n", function, g.icurgrafico);
    g.icurgrafico = nuevo_cursor(p, host, igene);
  }
  return g.icurgrafico > 0 && p.cursor[g.icurgrafico].area ? g.icurgrafico : 0;
}

// The names the page gives, checked before any of them reaches a statement.
std::string bad_names(std::string_view table, std::string_view column) {
  if (!plain_identifier(table)) return "Nombre de tabla no valido";
  if (!plain_identifier(column)) return "Nombre de columna no valido";
  return "";
}

// A file whose size says 0 may still have bytes (the files of /proc, of some network
// file systems): what it holds, read to its end, goes into an unnamed file under tmp/
// whose size is true. The descriptor of that copy, or -1 with errno set.
int copy_of_unsized(Process& p, int fd, long long& size) {
  const std::string dir = p.trace.tmp_dir();
  int copy = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (copy < 0) {
    std::string name = dir + "/ketu_doc_XXXXXX";
    copy = mkostemp(name.data(), O_CLOEXEC);
    if (copy >= 0) ::unlink(name.c_str());
  }
  if (copy < 0) return -1;
  char buf[64 * 1024];
  size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return copy;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !write_whole(copy, std::string_view(buf, static_cast<size_t>(n)))) {
      const int error = errno;
      ::close(copy);
      errno = error;
      return -1;
    }
    size += n;
  }
}

// Opens the file to store: a regular file, its size known. -1 (with the message for the
// operator) when it cannot be read.
int open_document(Process& p, Host& host, int igene, const std::string& path, long long& size) {
  // Without blocking: a FIFO named here would otherwise hold the call until a writer came.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    fd = -1;
    errno = why;
  }
  size = st.st_size;
  char probe = 0;
  if (fd >= 0 && size == 0 && ::pread(fd, &probe, 1, 0) != 0) {
    const int copy = copy_of_unsized(p, fd, size);
    const int error = errno;
    ::close(fd);
    fd = copy;
    errno = error;
  }
  if (fd < 0) {
    const int error = errno;
    const std::string why = std::strerror(error);
    slot_log1f(p, igene, "daxdb_graba_grafico. Imposible abrir (1): %s (%s)\n", path.c_str(),
               why.c_str());
    host.server_log(strprintf("Imposible abrir (1): %s\n", path.c_str()));
    errno = error;
    return -1;
  }
  slot_log1f(p, igene, "daxdb_graba_grafico. Longitud=%lld  de [%s]\n", size, path.c_str());
  return fd;
}

// The call for the product once the names, the row condition and the file name pass
// their checks and the slot holds its document cursor; nullopt once the refusal has been
// reported to the page.
std::optional<DocumentCall> prepare_call(Process& p, Host& host, int igene, const char* fn,
                                         const std::string& table, const std::string& column,
                                         const RowCondition& cond, const std::string& key,
                                         const std::string& keys, bool table_hint,
                                         const std::string& file, bool file_needed) {
  std::string why = bad_names(table, column);
  if (why.empty() && !cond.ok()) why = cond.error;
  if (why.empty() && ((file_needed && file.empty()) || file.find('\0') != std::string::npos))
    why = "Fichero no valido";
  const int icursor = why.empty() ? document_cursor(p, host, igene, fn) : 0;
  if (why.empty() && icursor == 0) why = "No existen cursores diponibles.";
  if (!why.empty()) {
    refuse(p, host, igene, fn, why);
    return std::nullopt;
  }
  std::optional<DocumentCall> call;
  call.emplace(
      DocumentCall{.p = p, .host = host, .igene = igene, .icursor = icursor, .function = fn});
  call->table = table;
  call->column = column;
  call->condition = cond.sql;
  call->key = key;
  call->key_columns = keys;
  call->table_hint = table_hint;
  call->file = file;
  return call;
}

// The call's failure for a reason of this part's own, on the document cursor as a
// product's would be, with its sql.log entry.
DocAnswer call_failed(DocumentCall& c, const std::string& sql, const std::string& why) {
  WorkArea* a = c.p.cursor[c.icursor].area;
  a->error = -1;
  std::snprintf(a->ssql, sizeof a->ssql, "%s", sql.c_str());
  std::snprintf(a->serror, sizeof a->serror, "%s", why.c_str());
  sql_log_entry(c.p, c.igene, bracketed_sql_line(a->ssql) + a->serror + "\n");
  return product_failed(c);
}

// One document is one row: before a byte moves (no row updated, no output file opened)
// the column must be one that holds documents and the condition must name exactly one
// row, for reading and for storing alike. A condition that names several rows is
// refused, never read as their values glued together nor stored into all of them.
// nullopt when the call may go on. The AS/400 names its record by number: one row.
std::optional<DocAnswer> check_target(const ProductLayer& l, DocumentCall& c) {
  if (!l.check_document || !l.first_row) return std::nullopt;
  if (l.check_document(c) != DocResult::done) return product_failed(c);
  if (l.document_counts_rows) return std::nullopt;
  const std::string count = "SELECT COUNT(*) FROM " + c.table +
                            (c.table_hint ? " WITH (NOLOCK)" : "") + " WHERE " + c.condition;
  const LookupOutcome found = l.first_row(c.p, c.igene, c.icursor, BoundQuery{count, {}});
  WorkArea* a = c.p.cursor[c.icursor].area;
  if (!found.row || found.row->empty()) {
    if (a->error != 0) return product_failed(c);
    return call_failed(c, count, "Error: " + count);
  }
  const long long rows = leading_number(found.row->front());
  slot_log1f(c.p, c.igene, "%s. filas de la condicion: %lld\n", c.function, rows);
  if (rows == 1) return std::nullopt;
  if (rows == 0)
    return call_failed(c, count,
                       strprintf("Ninguna fila de %s cumple la condicion (%s)", c.table.c_str(),
                                 c.condition.c_str()));
  return call_failed(c, count,
                     strprintf("La condicion (%s) de %s cumple %lld filas: un documento es una "
                               "sola fila",
                               c.condition.c_str(), c.table.c_str(), rows));
}

// Reads through the product into the file (into the page when file is null); the
// caller removes the file of a read that did not answer "0". A product that reports an
// unopened file itself (layer_opens_file) is handed the call without a sink.
DocAnswer read_into(DocResult (*read)(DocumentCall&), DocumentCall& call, FileSink* file,
                    bool layer_opens_file = false) {
  if (file) {
    if (!file->open(call.file)) {
      if (layer_opens_file) {
        call.open_errno = errno;
        read(call);
        return product_failed(call);
      }
      slot_log1f(call.p, call.igene, "%s. ERROR: Imposible abrir wb el fichero : %s\n",
                 call.function, call.file.c_str());
      call.host.server_log(strprintf("Imposible abrir: %s\n", call.file.c_str()));
      return refuse(call.p, call.host, call.igene, call.function, "Imposible abrir: " + call.file);
    }
    call.sink = file;
  }
  if (read(call) != DocResult::done) return product_failed(call);
  // The product gave it all; the file could not keep it.
  if (file && !file->close())
    return refuse(call.p, call.host, call.igene, call.function, "Error al escribir: " + call.file);
  return DocAnswer::done;
}

}  // namespace

DocAnswer daxdb_graba_grafico(Process& p, Host& host, const DocumentArgs& a) {
  const char* fn = "daxdb_graba_grafico";
  auto decoded = decode_session(p, host, a.sesion, fn);
  if (!decoded) return DocAnswer::no_session;
  const int igene = *decoded;
  const std::string table = to_upper(a.tabla), column(a.campo), key(a.clave), file(a.fichero),
                    keys(a.claves);
  slot_log1f(p, igene, "daxdb_graba_grafico. inicio: (%s) (%s) (%s) (%s) (%s) tipobd=(%d)\n",
             table.c_str(), column.c_str(), key.c_str(), file.c_str(), keys.c_str(),
             p.settings.tipobd);
  const DocumentRoute route = route_for(p, igene, table);
  const ProductLayer* l = layer(route.product);
  if (!l || !l->store_document)
    return refuse(p, host, igene, fn, no_way(p, "guardar el documento"));
  const RowCondition cond = route.by_record_number ? record_condition(key)
                            : document_by_rowid(p.settings, route.product, false, keys)
                                ? rowid_condition(key)
                                : row_condition(key, keys);
  std::optional<DocumentCall> prepared = prepare_call(p, host, igene, fn, table, column, cond, key,
                                                      keys, route.table_hint, file, true);
  if (!prepared) return DocAnswer::failed;
  DocumentCall& call = *prepared;
  if (auto refused = check_target(*l, call)) return *refused;
  call.fd = open_document(p, host, igene, file, call.file_size);
  if (call.fd < 0) {
    if (!route.by_record_number) return DocAnswer::null;
    call.open_errno = errno;
  }
  if (route.second_cursor) {
    call.second_cursor = nuevo_cursor(p, host, igene);
    if (call.second_cursor == 0) {
      ::close(call.fd);
      return refuse(p, host, igene, fn, "No existen cursores diponibles.");
    }
  }
  const DocResult r = l->store_document(call);
  if (call.fd >= 0) ::close(call.fd);
  // The call's own cursor goes back whatever happened: repeated calls never run out.
  if (call.second_cursor > 0) {
    slot_log1f(p, igene, "daxdb_graba_grafico. va a liberar_curosr (%d,%d)\n", igene,
               call.second_cursor);
    liberar_cursor(p, igene, call.second_cursor);
  }
  switch (r) {
    case DocResult::done:
      return DocAnswer::done;
    case DocResult::no_file:
      return DocAnswer::null;
    case DocResult::failed:
      break;
  }
  return product_failed(call);
}

namespace {

// The reading shared by daxdb_lee_grafico and daxdb_pantalla_grafico: into the file
// a.fichero, or into the page. A read that fails once it has opened the file removes
// it; a call refused before that leaves whatever the path holds alone.
DocAnswer read_document(Process& p, Host& host, const DocumentArgs& a, const char* fn,
                        bool to_page) {
  auto decoded = decode_session(p, host, a.sesion, fn);
  if (!decoded) return DocAnswer::no_session;
  const int igene = *decoded;
  const std::string table = to_upper(a.tabla), column(a.campo), key(a.clave), file(a.fichero),
                    keys(a.claves);
  if (to_page)
    slot_log1f(p, igene, "daxdb_pantalla_grafico. inicio: (%s) (%s) (%s) (%s) icursor=(%d) \n",
               table.c_str(), column.c_str(), key.c_str(), keys.c_str(), 0);
  else
    slot_log1f(p, igene,
               "daxdb_lee_grafico. tipobd=%d igene=%d stabla=(%s) scampo=(%s) sidenti=(%s) "
               "sfichero=(%s)\n",
               p.settings.tipobd, igene, table.c_str(), column.c_str(), key.c_str(), file.c_str());
  FileSink file_sink;
  PageSink page_sink(host);
  auto failed = [&](DocAnswer answer) {
    if (!to_page) file_sink.discard(file);
    return answer;
  };
  const DocumentRoute route = route_for(p, igene, table);
  const ProductLayer* l = layer(route.product);
  if (!l || !l->read_document)
    return failed(refuse(p, host, igene, fn, no_way(p, "leer el documento")));
  const RowCondition cond = route.by_record_number ? record_condition(key)
                            : document_by_rowid(p.settings, route.product, to_page, keys)
                                ? rowid_condition(key)
                                : row_condition(key, keys);
  std::optional<DocumentCall> prepared = prepare_call(p, host, igene, fn, table, column, cond, key,
                                                      keys, route.table_hint, file, !to_page);
  if (!prepared) return failed(DocAnswer::failed);
  DocumentCall& call = *prepared;
  call.to_page = to_page;
  if (auto refused = check_target(*l, call)) return *refused;
  if (to_page) call.sink = &page_sink;
  const DocAnswer answer =
      read_into(l->read_document, call, to_page ? nullptr : &file_sink, route.by_record_number);
  return answer == DocAnswer::done ? answer : failed(answer);
}

DocAnswer read_image(Process& p, Host& host, std::string_view sesion, std::string_view fichero,
                     std::string_view clave, const char* fn, const char* table) {
  auto decoded = decode_session(p, host, sesion, fn);
  if (!decoded) return DocAnswer::no_session;
  const int igene = *decoded;
  const std::string file(fichero), key(clave);
  const bool grafico = std::strcmp(table, "XW_IMAGEN") == 0;
  if (grafico) {
    const char last2[2] = {file.size() >= 2 ? file[file.size() - 2] : ' ',
                           file.empty() ? ' ' : file.back()};
    slot_log1f(p, igene, "daxdb_grafico. inicio: (%s) [%c%c] (%s)\n", file.c_str(), last2[0],
               last2[1], key.c_str());
    // A name that ends in a point names no document: nothing is touched.
    if (file.size() > 2 && file.back() == '.') return DocAnswer::failed;
  } else {
    slot_log1f(p, igene, "daxdb_graficot. inicio: (%s) (%s)\n", file.c_str(), key.c_str());
  }
  const bool in_sqlini = document_lists(p.settings).sqlini && !p.sqlini.absent() &&
                         listed(p, igene, p.sqlini, table);
  const Product product = image_product(p.settings, in_sqlini);
  // Where the image tables are not reached through SQL Server there is nothing to copy.
  if (product == Product::none) return DocAnswer::done;
  FileSink file_sink;
  auto failed = [&](DocAnswer answer) {
    file_sink.discard(file);
    return answer;
  };
  const ProductLayer* l = layer(product);
  if (!l || !l->read_image) return failed(refuse(p, host, igene, fn, no_way(p, "leer la imagen")));
  std::optional<DocumentCall> prepared =
      prepare_call(p, host, igene, fn, table, "DOCU", equals_condition("LISINTERNO", key), key, "",
                   true, file, true);
  if (!prepared) return failed(DocAnswer::failed);
  DocumentCall& call = *prepared;
  if (auto refused = check_target(*l, call)) return *refused;
  slot_log1f(p, igene, "%s. Intenta abrir: %s\n", grafico ? "daxdb_imagen" : fn, file.c_str());
  const DocAnswer answer = read_into(l->read_image, call, &file_sink);
  return answer == DocAnswer::done ? answer : failed(answer);
}

}  // namespace

DocAnswer daxdb_lee_grafico(Process& p, Host& host, const DocumentArgs& a) {
  return read_document(p, host, a, "daxdb_lee_grafico", false);
}

DocAnswer daxdb_pantalla_grafico(Process& p, Host& host, const DocumentArgs& a) {
  return read_document(p, host, a, "daxdb_pantalla_grafico", true);
}

DocAnswer daxdb_grafico(Process& p, Host& host, std::string_view sesion, std::string_view fichero,
                        std::string_view clave) {
  return read_image(p, host, sesion, fichero, clave, "daxdb_grafico", "XW_IMAGEN");
}

DocAnswer daxdb_graficot(Process& p, Host& host, std::string_view sesion, std::string_view fichero,
                         std::string_view clave) {
  return read_image(p, host, sesion, fichero, clave, "daxdb_graficot", "XW_IMAGENT");
}

}  // namespace ketu
