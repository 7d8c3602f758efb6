// The platform's ANSI and OEM code pages: Windows-1252 and code page 850.
#pragma once

namespace ketu {

// Converts one byte between the code pages as the Windows conversions do; a byte with
// no counterpart is returned unchanged.
unsigned char ansi_to_oem(unsigned char c);
unsigned char oem_to_ansi(unsigned char c);

}  // namespace ketu
