#include "db/odbc/statement_cache.h"

#include <sqlext.h>

#include <cctype>
#include <cstdlib>

#include "platform/environment.h"

namespace ketu {

size_t statement_cache_capacity() {
  const std::string setting = env_get("KETU_STATEMENT_CACHE");
  if (setting.empty()) return 32;
  char* end = nullptr;
  const long n = std::strtol(setting.c_str(), &end, 10);
  if (end == setting.c_str() || n < 0) return 32;
  return static_cast<size_t>(std::min(n, 10000L));
}

namespace {

bool word_is(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(word[i])) != upper[i]) return false;
  return true;
}

bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' ||
         c == '@';
}

// The words of a statement outside its quoted literals and names, until fn says stop;
// a ';' followed by more than blanks is reported as the word ";".
template <typename Fn>
void for_each_word(std::string_view sql, Fn&& fn) {
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      const char close = c == '[' ? ']' : c;
      for (++i; i < n && sql[i] != close; ++i) {
      }
      ++i;
    } else if (c == ';') {
      size_t j = i + 1;
      while (j < n && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
      if (j < n && !fn(sql.substr(i, 1))) return;
      i = j;
    } else if (is_word_char(c)) {
      size_t j = i;
      while (j < n && is_word_char(sql[j])) ++j;
      if (!fn(sql.substr(i, j - i))) return;
      i = j;
    } else {
      ++i;
    }
  }
}

}  // namespace

// Whether the text holds the letters of "into" in any case, or a ';': what the word
// scan below looks at, found first by a plain scan (most statements hold neither).
bool may_hold_into_or_several(std::string_view sql) {
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == ';') return true;
    if ((c | 0x20) == 'i' && i + 4 <= sql.size() && (sql[i + 1] | 0x20) == 'n' &&
        (sql[i + 2] | 0x20) == 't' && (sql[i + 3] | 0x20) == 'o')
      return true;
  }
  return false;
}

StatementKind statement_kind(std::string_view sql) {
  size_t i = 0;
  while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
    ++i;
  size_t j = i;
  while (j < sql.size() && is_word_char(sql[j])) ++j;
  const std::string_view first = sql.substr(i, j - i);
  bool several = false, into = false;
  if (may_hold_into_or_several(sql))
    for_each_word(sql, [&](std::string_view w) {
    if (w == ";") several = true;
    if (word_is(w, "INTO")) into = true;
    return !several;
  });
  if (several) return StatementKind::session;  // what follows the ';' could be anything
  if (word_is(first, "SELECT")) return into ? StatementKind::session : StatementKind::keepable;
  for (std::string_view neutral :
       {"INSERT", "UPDATE", "DELETE", "WITH", "MERGE", "VALUES", "BEGIN", "COMMIT", "ROLLBACK",
        "SAVEPOINT", "RELEASE"})
    if (word_is(first, neutral)) return StatementKind::neutral;
  return StatementKind::session;
}

StatementCache::StatementCache(size_t capacity) : capacity_(capacity) {}

StatementCache::~StatementCache() {
  for (auto& e : entries_)
    if (e->stmt) SQLFreeHandle(SQL_HANDLE_STMT, e->stmt);
}

size_t StatementCache::size() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

void StatementCache::drop_locked(std::list<std::unique_ptr<KeptStatement>>::iterator it) {
  index_.erase((*it)->text);
  if ((*it)->in_use) {
    (*it)->dropped = true;
    (*it).release();  // its cursor frees it when it gives it back
  } else if ((*it)->stmt) {
    SQLFreeHandle(SQL_HANDLE_STMT, (*it)->stmt);
  }
  entries_.erase(it);
}

void StatementCache::trim_locked() {
  auto it = entries_.end();
  while (entries_.size() > capacity_ && it != entries_.begin()) {
    --it;
    if ((*it)->in_use) continue;
    auto victim = it++;
    drop_locked(victim);
  }
}

KeptStatement* StatementCache::take(std::string_view text) {
  if (capacity_ == 0) return nullptr;
  std::lock_guard guard(lock_);
  auto found = index_.find(text);
  if (found == index_.end()) {
    // First run: the text is remembered, not prepared.
    auto entry = std::make_unique<KeptStatement>();
    entry->text = std::string(text);
    entries_.push_front(std::move(entry));
    index_.emplace(entries_.front()->text, entries_.begin());
    trim_locked();
    return nullptr;
  }
  auto it = found->second;
  KeptStatement* entry = it->get();
  if (entry->in_use || entry->direct_only) {
    entries_.splice(entries_.begin(), entries_, it);
    return nullptr;
  }
  entries_.splice(entries_.begin(), entries_, it);
  entry->in_use = true;
  kept_since_clear_ = true;
  return entry;
}

void StatementCache::give_back(KeptStatement* entry, bool ok) {
  if (!entry) return;
  std::lock_guard guard(lock_);
  if (entry->dropped) {
    if (entry->stmt) SQLFreeHandle(SQL_HANDLE_STMT, entry->stmt);
    delete entry;
    return;
  }
  entry->in_use = false;
  if (entry->direct_only && entry->stmt) {
    SQLFreeHandle(SQL_HANDLE_STMT, entry->stmt);
    entry->stmt = SQL_NULL_HSTMT;
  }
  if (!ok) {
    auto found = index_.find(entry->text);
    if (found != index_.end()) drop_locked(found->second);
  }
}

void StatementCache::note_big_result(std::string_view text) {
  std::lock_guard guard(lock_);
  auto found = index_.find(text);
  if (found == index_.end()) return;
  KeptStatement* entry = found->second->get();
  entry->direct_only = true;
  if (!entry->in_use && entry->stmt) {
    SQLFreeHandle(SQL_HANDLE_STMT, entry->stmt);
    entry->stmt = SQL_NULL_HSTMT;
  }
}

void StatementCache::clear() {
  std::lock_guard guard(lock_);
  while (!entries_.empty()) drop_locked(entries_.begin());
  kept_since_clear_ = false;
}

void StatementCache::session_statement(std::string_view text) {
  std::lock_guard guard(lock_);
  // The same session statements again, in the order they ran: each sets again what it
  // set before, and the kept statements read as they did.
  if (session_at_ < session_.size() && session_[session_at_] == text) {
    ++session_at_;
    return;
  }
  if (!session_.empty() && session_at_ == session_.size() && session_[0] == text) {
    session_at_ = 1;
    return;
  }
  // Something new: what was prepared before it may read otherwise now. A new statement
  // after the last of the sequence, with nothing prepared since, only extends it.
  const bool extend = !kept_since_clear_ && session_at_ == session_.size();
  while (!entries_.empty()) drop_locked(entries_.begin());
  kept_since_clear_ = false;
  if (!extend) session_.clear();
  if (session_.size() < 64) session_.emplace_back(text);
  session_at_ = session_.size();
}

}  // namespace ketu
