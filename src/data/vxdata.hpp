// Internal helpers of the data-value kinds.
#pragma once
#include <vexmol/wdefs.hpp>
#include <vexmol/wstring.hpp>

namespace vxdata {

// Room for any number the kinds format ("%f" of the largest double has 316 characters).
const int kNumberText = 400;

// The run-time's formatting of "%d", "%u" and "%f"; answer the length.
int FormatSigned(char* buffer, long number);
int FormatUnsigned(char* buffer, unsigned long number);
int FormatFloating(char* buffer, double number);

// The C library's reads with base 0 (strtol, strtoul, strtod): reading stops at the first
// character that is not part of the number, and only a range error fails. A null text reads
// as an empty one.
bool ReadSigned(const char* text, long& out);
bool ReadUnsigned(const char* text, unsigned long& out);
bool ReadFloating(const char* text, double& out);

// A column named by its number 0..count; -1 unless the whole text is that number (no space or
// sign before it), so that a name no column has never resolves to the bookmark column 0.
WShort ColumnNumber(const WString& text, WShort count);

}  // namespace vxdata
