// entorno.ini and slot INI lines, and the lines of the three table lists. The input is
// a file's contents, cut into lines as the loaders cut them (each with its "\n", the
// last one without when the file does not end with one). For every line: the parsers
// take a name and a value from where the formats put them and within their limits,
// and a line written in the format from a name and value reads back as that pair.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "module/config_files.h"
#include "module/table_lists.h"
#include "platform/text.h"
#include "property.h"

namespace ketu {
namespace {

using fuzz::printable;

bool blank(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}

void check_entorno_line(std::string_view line) {
  auto parsed = parse_entorno_line(line);
  if (line.empty() || line[0] == '#' || line[0] == '$' || line[0] == '\n')
    PROPERTY(!parsed, "a comment or empty line defined " + printable(line));
  if (!parsed) return;
  const std::string& name = parsed->name;
  const std::string& value = parsed->value;
  PROPERTY(!name.empty() && name.size() <= ENTORNO_NAME_COLUMNS && !blank(name.back()),
           "name [" + printable(name) + "] of " + printable(line));
  PROPERTY(line.starts_with(name), "name not where the line starts: " + printable(line));
  PROPERTY(!value.empty() && value.size() <= MAX_ENTORNO_VALUE,
           "value of " + std::to_string(value.size()) + " bytes from " + printable(line));
  // The value starts in column 19, or one further past its opening quote.
  const bool at_19 = line.substr(ENTORNO_NAME_COLUMNS).starts_with(value);
  const bool quoted = line.size() > ENTORNO_NAME_COLUMNS && line[ENTORNO_NAME_COLUMNS] == '"' &&
                      line.substr(ENTORNO_NAME_COLUMNS + 1).starts_with(value);
  PROPERTY(at_19 || quoted,
           "value [" + printable(value) + "] not from column 19 of " + printable(line));
}

// A pair written as a site writes it reads back as that pair.
void check_entorno_round_trip(std::string_view name, std::string_view value) {
  if (name.empty() || name.size() > ENTORNO_NAME_COLUMNS || name[0] == '#' || name[0] == '$' ||
      blank(name.back()) || name.find('\n') != std::string_view::npos)
    return;
  if (value.empty() || value.size() > MAX_ENTORNO_VALUE || value[0] == '"' || blank(value.back()) ||
      value.find('\n') != std::string_view::npos)
    return;
  for (std::string_view end : {"\n", "\r\n", ""}) {
    std::string line(name);
    line.append(ENTORNO_NAME_COLUMNS - name.size(), ' ');
    line.append(value);
    line.append(end);
    auto parsed = parse_entorno_line(line);
    PROPERTY(parsed && parsed->name == name && parsed->value == value,
             "written " + printable(line) + " read " +
                 (parsed ? "[" + printable(parsed->name) + "]=[" + printable(parsed->value) + "]"
                         : std::string("nothing")));
  }
}

void check_list_line(std::string_view line, ListKind kind) {
  auto entry = parse_list_line(line, kind);
  if (!line.empty() && line[0] == '#') PROPERTY(!entry, "a comment gave an entry");
  if (!entry) return;
  PROPERTY(entry->size() <= MAX_LIST_ENTRY, "entry of " + std::to_string(entry->size()));
  PROPERTY(entry->find(' ') == std::string::npos && to_upper(*entry) == *entry,
           "entry [" + printable(*entry) + "] from " + printable(line));
  // The entry is the line's first word, upper-cased.
  const std::string upper_line = to_upper(line);
  PROPERTY(upper_line.find(*entry) != std::string::npos,
           "entry [" + printable(*entry) + "] not in " + printable(line));
}

void check_list_round_trip(std::string_view name) {
  if (name.empty() || name.size() > MAX_LIST_ENTRY || name[0] == '#' ||
      name.find_first_of(" \r\n") != std::string_view::npos)
    return;
  const std::pair<const char*, const char*> layouts[] = {
      {"", "\n"}, {"  ", "  # note\n"}, {"", ""}};
  for (ListKind kind : {ListKind::sqlserver, ListKind::db400, ListKind::daxbase}) {
    for (auto [before, after] : layouts) {
      const std::string line = before + std::string(name) + after;
      auto entry = parse_list_line(line, kind);
      PROPERTY(entry && *entry == to_upper(name),
               "written " + printable(line) + " read " +
                   (entry ? "[" + printable(*entry) + "]" : std::string("nothing")));
    }
  }
}

}  // namespace
}  // namespace ketu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ketu;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    end = end == std::string_view::npos ? file.size() : end + 1;
    const std::string_view line = file.substr(start, end - start);
    check_entorno_line(line);
    for (ListKind kind : {ListKind::sqlserver, ListKind::db400, ListKind::daxbase})
      check_list_line(line, kind);
    // The line again as a name and a value, split at its first tab.
    const std::string_view bare = line.substr(0, line.find('\n'));
    const size_t tab = bare.find('\t');
    if (tab != std::string_view::npos) {
      check_entorno_round_trip(bare.substr(0, tab), bare.substr(tab + 1));
    }
    check_list_round_trip(bare);
    start = end;
  }
  return 0;
}
