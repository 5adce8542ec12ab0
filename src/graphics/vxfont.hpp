// Internal helpers of the font module: stock names and the textual font form.
#pragma once
#include <vexmol/wdefs.hpp>

// Room for any name the writer makes (face at most 31 characters, every field present).
#define VX_FONT_NAME_MAX 256

// "System" for 13 and the other stock names of the values 10 to 17; null for other values.
const char* VxFontStockName(WLong stock);
// Characters of the face name, never past the record's 32 characters.
WULong VxFontFaceLength(const LOGFONTA& logFont);
// Writes the textual form of a logical font; the point size leads when it is not 0.
void VxFontWriteName(const LOGFONTA& logFont, WInt pointSize, WDeviceHandle context, char* out,
                     WULong size);
