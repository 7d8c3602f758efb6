// The system's password scrambling: hexadecimal pairs of bytes, each masked by one
// byte unless it is a digit. The mask is a value of the system's own: built in, and
// replaced by the setting KETU_PASSWORD_MASK (decimal or 0x..) so that a site keeps
// the value its stored passwords use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ketu {

constexpr unsigned char DEFAULT_PASSWORD_MASK = 0x2B;

unsigned char password_mask();

// descifra_clave: decodes a scrambled password.
std::string descifra_clave(std::string_view scrambled);
// The inverse, for the tool that writes WWW_PASSWDE; nullopt for a password with a
// byte whose masked form is a digit (it could not be read back).
std::optional<std::string> cifra_clave(std::string_view plain);

}  // namespace ketu
