// Text scrambling with the built-in pair of alphabets and with a pair the input gives.
// The input: a first byte, then, when that byte is odd, the 64 characters of the plain
// alphabet and the 64 of the coded one, set as the site's pair, then the text.
// Properties: the pair in force is the site's when its coded alphabet has no repeats,
// else the built-in one; the length never changes; a character outside the plain
// alphabet stays as it is, one inside becomes a coded character; and the text comes
// back unchanged, for the built-in pair always, for a site's pair whenever none of its
// characters is coded without being plain.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "property.h"
#include "session/scramble.h"

namespace ketu {
namespace {

using fuzz::printable;

bool all_different(const std::string& s) {
  return std::set<char>(s.begin(), s.end()).size() == s.size();
}

void check(std::string_view text, const Alphabets& a, bool built_in) {
  auto shown = [&] {
    return "text: " + printable(text) + "\nplain: " + printable(a.plain) +
           "\ncoded: " + printable(a.coded);
  };
  const std::string on = scramble(text, a);
  const std::string off = unscramble(on, a);
  PROPERTY(on.size() == text.size() && unscramble(text, a).size() == text.size(),
           "a length changed\n" + shown());
  bool comes_back = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool plain = a.plain.find(text[i]) != std::string::npos;
    const bool coded = a.coded.find(text[i]) != std::string::npos;
    if (coded && !plain) comes_back = false;
    if (!plain) PROPERTY(on[i] == text[i], "a character outside the alphabet changed\n" + shown());
    if (plain)
      PROPERTY(a.coded.find(on[i]) != std::string::npos,
               "not scrambled into the coded alphabet\n" + shown());
  }
  if (built_in) PROPERTY(comes_back, "the built-in alphabets are not one set\n" + shown());
  if (comes_back) PROPERTY(off == text, "came back as " + printable(off) + "\n" + shown());
  if (built_in) PROPERTY(daxdb_encrip_off(daxdb_encrip_on(text)) == text, "encrip\n" + shown());
}

}  // namespace
}  // namespace ketu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ketu;
  static const Alphabets built_in = [] {
    env_unset("KETU_SCRAMBLE_PLAIN");
    env_unset("KETU_SCRAMBLE_CODED");
    return scramble_alphabets();
  }();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const bool own_pair = input[0] & 1;
  input.remove_prefix(1);
  if (!own_pair || input.size() < 2 * ALPHABET_SIZE) {
    check(input, built_in, true);
    return 0;
  }
  // The pair as a site sets it; the settings hold no NUL, so such a pair cannot be set.
  const std::string plain(input.substr(0, ALPHABET_SIZE));
  const std::string coded(input.substr(ALPHABET_SIZE, ALPHABET_SIZE));
  input.remove_prefix(2 * ALPHABET_SIZE);
  env_put("KETU_SCRAMBLE_PLAIN", plain);
  env_put("KETU_SCRAMBLE_CODED", coded);
  const Alphabets in_force = scramble_alphabets();
  env_unset("KETU_SCRAMBLE_PLAIN");  // the next input starts from the built-in pair
  env_unset("KETU_SCRAMBLE_CODED");
  const bool settable =
      plain.find('\0') == std::string::npos && coded.find('\0') == std::string::npos;
  const bool usable = settable && all_different(coded);
  const bool is_site = in_force.plain == plain && in_force.coded == coded;
  const bool is_built_in = in_force.plain == built_in.plain && in_force.coded == built_in.coded;
  PROPERTY(usable ? is_site : is_built_in,
           "pair in force: " + printable(in_force.plain) + " / " + printable(in_force.coded));
  check(input, in_force, !usable);
  return 0;
}
