// Step 19 of start-up for the link: its slots marked unconnected, its settings, and the
// character tables (the EBCDIC ones with the site's translation file).
#include <fstream>
#include <sstream>

#include "as400/as400.h"
#include "module/config_files.h"
#include "module/process.h"
#include "platform/environment.h"
#include "platform/text.h"

namespace ketu {

void load_ebcdic_tables(Process& p) {
  EbcdicTables& t = p.as400->tables;
  // Starts from the defaults, so a missing translation file leaves them in force and a reload
  // keeps nothing of an earlier one.
  t = EbcdicTables();
  const std::string path = config_path(p, "ebcdic." + env_get("WWW_LANG"));
  p.trace.line(strprintf("Intenta cargar (%s)\n", path.c_str()));
  std::ifstream file(path, std::ios::binary);
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    apply_ebcdic_file(t, text.str());
  }
  build_character_tables(p);
  std::string windows, ansi;
  for (int i = 0; i < 256; ++i) {
    // Traces only the codes whose two mappings differ. The second string maps each character of
    // the first back, so the two lines compare position by position.
    if (p.tabla_ansi_oem[i] == p.tabla_oem_ansi[i]) continue;
    windows += static_cast<char>(p.tabla_oem_ansi[i]);
    ansi += static_cast<char>(p.tabla_ansi_oem[p.tabla_oem_ansi[i]]);
  }
  p.trace.line("windows=[" + windows + "]\nansi   =[" + ansi + "]\n");
}

void start_as400_link(Process& p) {
  if (!p.as400) p.as400 = std::make_unique<As400Link>();
  As400Link& link = *p.as400;
  link.ebcdic = p.settings.ebcdic;
  link.shift = byte_setting("KETU_LINK_SHIFT", DEFAULT_LINK_SHIFT);
  const long long timeout = leading_number(env_get("KETU_LINK_TIMEOUT"));
  // Seconds become milliseconds, 30 giving 30000. The cap of one day is applied before
  // multiplying, so the result fits an int. Zero or less gives -1, with which a receive waits
  // without limit.
  link.timeout_ms = timeout > 0 ? static_cast<int>(std::min<long long>(timeout, 86400) * 1000) : -1;
  for (LinkSlot& s : link.slots) s.db400_conectado = 0;
  // Needs p.as400, created above.
  load_ebcdic_tables(p);
}

}  // namespace ketu
