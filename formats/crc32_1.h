// CRC-32 of the PNG specification (ISO 3309, reflected polynomial 0xEDB88320), as chunk CRCs use
// it: a chunk's running value starts at 0xFFFFFFFF and its stored value is the one's complement
// of the final one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"

inline constexpr ULONG CRC32_INITIAL = 0xFFFFFFFFu;

// The running value after `count` more bytes.
ULONG UpdateCRC32(ULONG running, const BYTE* bytes, size_t count);
