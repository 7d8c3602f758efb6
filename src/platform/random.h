// Unguessable bytes from the kernel, for the secrets the module hands out.
#pragma once

#include <cstddef>

namespace ketu {

// Fills the buffer from getrandom(2), or /dev/urandom where that call is missing.
// False when neither gives the bytes: the caller must then hand out no secret at all.
bool random_bytes(void* buffer, std::size_t size);

}  // namespace ketu
