// The textual font form: [point size.]face[.attribute[=value]]..., read and written.
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vexmol/wfont.hpp>
#include <vexmol/wtrace.hpp>

#include "graphics/vxfont.hpp"

namespace {

// Point sizes above this are refused as malformed.
const long kMaxPointSize = 32767;

// One row of kWeights, read in both directions: the writer looks for a weight and takes its name,
// the parser looks for a name and takes its weight.
struct WeightName {
  LONG weight;
  const char* name;
};

// Weights without a row still work: 350 is written as ".Weight=350", while 700 becomes ".Bold".
// The "Normal" row serves the parser, because the writer leaves 400 out.
const WeightName kWeights[] = {{100, "Thin"},   {200, "ExtraLight"}, {300, "Light"},
                               {400, "Normal"}, {500, "Medium"},     {600, "SemiBold"},
                               {700, "Bold"},   {800, "ExtraBold"},  {900, "Heavy"}};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
bool IsSeparator(char c) { return c == '.' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes outside A to Z pass unchanged, so accented letters have to match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Whether the text [begin, end) is the keyword, ASCII letters compared without case.
bool SameWord(const char* begin, const char* end, const char* keyword) {
  size_t length = static_cast<size_t>(end - begin);
  // The text has no terminator of its own, so the lengths are compared first; the loop then stays
  // inside both texts.
  if (strlen(keyword) != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (LowerAscii(begin[i]) != LowerAscii(keyword[i])) return false;
  return true;
}

// Moves the caller's own pointers. A text of nothing but blanks ends as an empty range, with begin
// equal to end.
void Trim(const char*& begin, const char*& end) {
  while (begin < end && IsSpace(*begin)) ++begin;
  while (end > begin && IsSpace(end[-1])) --end;
}

// A decimal integer with leading blanks and a sign, clamped to the range of a LONG.
LONG ReadInteger(const char* begin, const char* end) {
  while (begin < end && IsSpace(*begin)) ++begin;
  bool negative = false;
  if (begin < end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
  long long value = 0;
  for (; begin < end && IsDigit(*begin); ++begin) {
    value = value * 10 + (*begin - '0');
    // Capping inside the loop keeps a long row of digits from overflowing value. The cap is one
    // above LONG_MAX so that "-2147483648" still reaches LONG_MIN; without a minus sign the same
    // digits come down to LONG_MAX below.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > LONG_MAX) value = LONG_MAX;
  if (value < LONG_MIN) value = LONG_MIN;
  return static_cast<LONG>(value);
}

// Appends formatted text, never past the buffer's end.
class NameWriter {
 public:
  NameWriter(char* out, WULong size) : _out(out), _size(size), _used(0) {
    if (_size) _out[0] = 0;
  }
  void Append(const char* format, ...) {
    // Needs room for one character and the terminator. This also keeps the unsigned _size - _used
    // - 1 below from wrapping.
    if (_used + 1 >= _size) return;
    va_list args;
    va_start(args, format);
    int written = _vsnprintf(_out + _used, _size - _used - 1, format, args);
    va_end(args);
    if (written < 0) written = static_cast<int>(strlen(_out + _used));
    _used += static_cast<WULong>(written);
    if (_used >= _size) _used = _size - 1;
    _out[_used] = 0;
  }
  // Copies by count, because a face name may fill its array without a terminator. Text that does
  // not fit is cut off.
  void AppendText(const char* text, WULong length) {
    while (length-- && _used + 1 < _size) _out[_used++] = *text++;
    _out[_used] = 0;
  }

 private:
  char* _out;
  WULong _size;
  WULong _used;
};

}  // namespace

// A face that fills the whole array has no terminator, so the count stops at LF_FACESIZE.
WULong VxFontFaceLength(const LOGFONTA& logFont) {
  WULong length = 0;
  while (length < LF_FACESIZE && logFont.lfFaceName[length]) ++length;
  return length;
}

// Writes what differs from the parser's defaults. Face Arial, height -16, weight 700 and no point
// size give "Arial.Height=-16.Bold"; with a point size that yields the same height, the height is
// left out.
void VxFontWriteName(const LOGFONTA& logFont, WInt pointSize, WDeviceHandle context, char* out,
                     WULong size) {
  if (!out || !size) return;
  NameWriter writer(out, size);
  if (pointSize != 0) writer.Append("%d.", pointSize);
  writer.AppendText(logFont.lfFaceName, VxFontFaceLength(logFont));
  // The height follows when the point size does not give it, so that reading the name back
  // restores it.
  bool writeHeight = pointSize == 0 ? logFont.lfHeight != 0
                                    : logFont.lfHeight != WFont::PointsToHeight(pointSize, context);
  if (writeHeight) writer.Append(".Height=%ld", static_cast<long>(logFont.lfHeight));
  // The blank before the equals sign does no harm on reading back, since ParseName trims the key.
  if (logFont.lfWidth > 0) writer.Append(".Width =%ld", static_cast<long>(logFont.lfWidth));
  if (logFont.lfWeight != FW_NORMAL) {
    const char* name = nullptr;
    for (const WeightName& row : kWeights)
      if (row.weight == logFont.lfWeight) name = row.name;
    if (name)
      writer.Append(".%s", name);
    else
      writer.Append(".Weight=%ld", static_cast<long>(logFont.lfWeight));
  }
  if (logFont.lfItalic) writer.Append(".Italic");
  if (logFont.lfUnderline) writer.Append(".Underline");
  if (logFont.lfStrikeOut) writer.Append(".Strikeout");
  if (logFont.lfCharSet != 0) writer.Append(".CharSet=%d", static_cast<int>(logFont.lfCharSet));
}

// Reads the size, the face and the attributes in that order. Each output pointer may be null. A
// null name or a too large size gives false; an unknown attribute is passed over.
WBool WFont::ParseName(const char* name, LOGFONTA* logFont, WFStockFont* stock, WInt* pointSize,
                       WDeviceHandle context) {
  W_TRACE_SCOPE(
      "WBool WFont::ParseName(const char*, LOGFONTA*, WFStockFont*, WInt*, WDeviceHandle)");
  if (!name) return false;
  LOGFONTA scratch;
  if (!logFont) logFont = &scratch;
  memset(logFont, 0, sizeof(LOGFONTA));
  if (stock) *stock = WFSNone;

  const char* p = name;
  while (IsSpace(*p)) ++p;
  long points = 0;
  for (; IsDigit(*p); ++p) {
    points = points * 10 + (*p - '0');
    // Testing after each digit stops before points can overflow. A refusal leaves logFont zeroed
    // and pointSize unwritten.
    if (points > kMaxPointSize) return false;
  }
  while (IsSeparator(*p)) ++p;
  logFont->lfHeight = points ? PointsToHeight(points, context) : 0;

  while (IsSpace(*p)) ++p;
  const char* face = p;
  while (*p && !IsSeparator(*p)) ++p;
  const char* faceEnd = p;
  if (pointSize) *pointSize = static_cast<WInt>(points);

  // Stock names count only without a point size, and "0." is the same as none. A match returns at
  // once, so logFont stays zeroed and later attributes are not read.
  if (points == 0) {
    for (WLong value = WFSOEMFixed; value <= WFSDefaultGUI; ++value) {
      if (SameWord(face, faceEnd, VxFontStockName(value))) {
        if (stock) *stock = static_cast<WFStockFont>(value);
        return true;
      }
    }
  }

  size_t faceLength = static_cast<size_t>(faceEnd - face);
  // A longer face is cut to fit; the memset above supplies its terminator.
  if (faceLength > LF_FACESIZE - 1) faceLength = LF_FACESIZE - 1;
  memcpy(logFont->lfFaceName, face, faceLength);
  // A name without a weight is a normal font, as the writer leaves the weight 400 out.
  logFont->lfWeight = FW_NORMAL;

  while (*p) {
    ++p;  // the separator
    const char* begin = p;
    while (*p && !IsSeparator(*p)) ++p;
    const char* end = p;
    // The key ends at the first equals sign and the value starts after the last one, so
    // "Height==-12" still reads as Height and -12.
    const char* nameEnd = static_cast<const char*>(memchr(begin, '=', end - begin));
    const char* valueBegin = end;
    for (const char* at = end; at > begin; --at)
      if (at[-1] == '=') {
        valueBegin = at;
        break;
      }
    if (!nameEnd) nameEnd = end;
    // False for "Height=" as well as for "Height"; both leave the field as it was.
    bool hasValue = valueBegin < end;
    const char* keyBegin = begin;
    const char* keyEnd = nameEnd;
    Trim(keyBegin, keyEnd);

    if (SameWord(keyBegin, keyEnd, "Italic")) {
      logFont->lfItalic = 1;
    } else if (SameWord(keyBegin, keyEnd, "Underline")) {
      logFont->lfUnderline = 1;
    } else if (SameWord(keyBegin, keyEnd, "StrikeOut")) {
      logFont->lfStrikeOut = 1;
    } else if (SameWord(keyBegin, keyEnd, "CharSet")) {
      if (hasValue) logFont->lfCharSet = static_cast<BYTE>(ReadInteger(valueBegin, end));
    } else if (SameWord(keyBegin, keyEnd, "Weight")) {
      if (hasValue) logFont->lfWeight = ReadInteger(valueBegin, end);
    } else if (SameWord(keyBegin, keyEnd, "Height")) {
      // Replaces the height worked out from the points: "12.Arial.Height=-20" ends with -20, while
      // pointSize still reports 12.
      if (hasValue) logFont->lfHeight = ReadInteger(valueBegin, end);
    } else if (SameWord(keyBegin, keyEnd, "Width")) {
      if (hasValue) logFont->lfWidth = ReadInteger(valueBegin, end);
    } else {
      // A later weight replaces an earlier one, so "Arial.Bold.Light" ends at 300.
      for (const WeightName& row : kWeights)
        if (SameWord(keyBegin, keyEnd, row.name)) logFont->lfWeight = row.weight;
    }
  }
  return true;
}
