// Formula text is single-byte Windows-1250. The application hands the engine what a field
// holds (UTF-8) through these conversions.
#pragma once

#include <string>

// A character with no Windows-1250 byte becomes '?', which the formula syntax refuses.
std::string utf8_to_cp1250(const std::string& utf8);
std::string cp1250_to_utf8(const std::string& bytes);

// Lower-casing of the code page: A to Z and the accented capitals become their small forms.
std::string cp1250_lower(const std::string& bytes);
