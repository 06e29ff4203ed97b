#pragma once
// EncryptString and DecryptString for every format whose parameter set the cryptographic library ships
// (its Legacy* and Default* encryptors), against the library's own chain of the same work: encryptor into
// hexadecimal encoder into a string, and back.

#include <vector>

#include "table.h"

namespace vostrel {

// Appends one row per format and direction. `rounds_scale` multiplies the number of rounds (1 normal).
bool MeasureCipherCost(double rounds_scale, std::vector<ResultRow>& rows);

}  // namespace vostrel
