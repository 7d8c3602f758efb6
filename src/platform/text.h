// Small text helpers shared by every subsystem: printf-style formatting into
// per-call storage, and the trimming and case rules the file formats use.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace ketu {

// Formats like printf into a fresh string; lines are never built in shared buffers.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* format, va_list args);

// Removes trailing blanks, carriage returns and line feeds.
std::string_view trim_right_blanks(std::string_view text);

// Single-byte upper/lower case of ASCII letters; other bytes are kept.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// The C library's leading-decimal conversion (atoi): "12ab" is 12, "x" is 0.
long long leading_number(std::string_view text);

}  // namespace ketu
