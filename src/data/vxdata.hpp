// Internal helpers of the data-value kinds.
#pragma once
#include <vexmol/wdefs.hpp>

namespace vxdata {

// Room for any number the kinds format ("%f" of the largest double has 316 characters).
const int kNumberText = 400;

// The run-time's formatting of "%d", "%u" and "%f"; answer the length.
int FormatSigned(char* buffer, long number);
int FormatUnsigned(char* buffer, unsigned long number);
int FormatFloating(char* buffer, double number);

}  // namespace vxdata
