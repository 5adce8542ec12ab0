/*
 * Holds a colour either as a fixed RGB value or as a named value that is turned into RGB when it
 * is read. SetColorValue stores the name and SetRGB the number; GetRGB resolves both, and the
 * component getters and setters work through it. System colours are fetched from Windows at each
 * read, so a named one follows changes to the desktop colours until a component setter turns it
 * into a fixed RGB value.
 */
#include <vexmol/wcolor.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WColor, WObject)

namespace {

const WColorValue kLastColor = WColorLight3D;
const WColorValue kFirstSystemColor = WColorMenu;
const WRGBValue kWhite = 0xFFFFFF;

// Entries 1 to 16: fixed RGB values; 17 to 42: system colour indices. Entry 0 is never read.
const WRGBValue kColorTable[kLastColor + 1] = {
    0,
    0x0000FF, 0x00FF00, 0xFF0000, 0x000080, 0x008000, 0x800000, 0x000000, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0xFF00FF, 0x800080, 0x00FFFF, 0x008080, 0xFFFF00, 0x808000,
    COLOR_MENU, COLOR_MENUTEXT, COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_WINDOWFRAME,
    COLOR_BTNHIGHLIGHT, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_WINDOW, COLOR_BTNFACE,
    COLOR_BACKGROUND, COLOR_SCROLLBAR, COLOR_GRAYTEXT, COLOR_ACTIVEBORDER,
    COLOR_INACTIVEBORDER, COLOR_APPWORKSPACE, COLOR_ACTIVECAPTION, COLOR_INACTIVECAPTION,
    COLOR_CAPTIONTEXT, COLOR_INACTIVECAPTIONTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
    COLOR_INFOTEXT, COLOR_INFOBK, COLOR_3DDKSHADOW, COLOR_3DLIGHT};
// One unused entry, 16 fixed colours and 26 system indices make 43. The array takes its length
// from kLastColor, so this fails when the enumeration changes, while a missing initialiser would
// silently become 0.
static_assert(sizeof(kColorTable) / sizeof(kColorTable[0]) == 43, "43 colour entries");

// Red goes into the low byte: 0x12, 0x34, 0x56 gives 0x563412.
inline WRGBValue Rgb(WUChar red, WUChar green, WUChar blue) {
  return static_cast<WRGBValue>(red) | (static_cast<WRGBValue>(green) << 8) |
         (static_cast<WRGBValue>(blue) << 16);
}

}  // namespace

WColor::WColor() : _value(WColorDefault), _rgb(0) {}

WColor::WColor(WColorValue value) : _value(WColorDefault), _rgb(0) { SetColorValue(value); }

WColor::WColor(const WColor& other) : WObject(other), _value(other._value), _rgb(other._rgb) {}

WColor::WColor(WUChar red, WUChar green, WUChar blue) : _value(WColorDefault), _rgb(0) {
  SetRGB(red, green, blue);
}

// A value that is not accepted is stored as WColorDefault and still returns true, so the result
// does not reveal the replacement.
WBool WColor::SetColorValue(WColorValue value) {
  W_TRACE_SCOPE("WBool WColor::SetColorValue(WColorValue)");
  bool valid = (value >= 1 && value <= kLastColor) || value == WColorDefault || value == WColorNone;
  _value = valid ? value : WColorDefault;
  return true;
}

WBool WColor::SetRGB(WRGBValue rgb) {
  W_TRACE_SCOPE("WBool WColor::SetRGB(WRGBValue)");
  _value = WColorRGB;
  _rgb = rgb;
  return true;
}

WBool WColor::SetRGB(WUChar red, WUChar green, WUChar blue) {
  return SetRGB(Rgb(red, green, blue));
}

WRGBValue WColor::GetRGB() const {
  W_TRACE_SCOPE("WRGBValue WColor::GetRGB() const");
  if (_value == WColorRGB) return _rgb;
  // For these values the table holds an index for GetSysColor, not a colour, so this range must be
  // handled before the fixed entries.
  if (_value >= kFirstSystemColor && _value <= kLastColor)
    return ::GetSysColor(static_cast<int>(kColorTable[_value]));
  if (_value >= 1 && _value < kFirstSystemColor) return kColorTable[_value];
  return kWhite;
}

// The red byte is the low byte of the RGB value.
WUChar WColor::GetRed() const { return static_cast<WUChar>(GetRGB() & 0xFF); }
// Each getter resolves the colour anew; to keep the three parts of a system colour consistent,
// call GetRGB once and split the result.
WUChar WColor::GetGreen() const { return static_cast<WUChar>((GetRGB() >> 8) & 0xFF); }
WUChar WColor::GetBlue() const { return static_cast<WUChar>((GetRGB() >> 16) & 0xFF); }

// One read of the current RGB, so a system colour keeps the values of one moment.
WBool WColor::SetRed(WUChar red) {
  W_TRACE_SCOPE("WBool WColor::SetRed(WUChar)");
  return SetRGB((GetRGB() & 0xFFFF00) | red);
}

WBool WColor::SetGreen(WUChar green) {
  W_TRACE_SCOPE("WBool WColor::SetGreen(WUChar)");
  // The mask clears the middle byte only: 0xC0C0C0 with green 0x10 becomes 0xC010C0. SetRGB also
  // makes the colour a fixed one.
  return SetRGB((GetRGB() & 0xFF00FF) | (static_cast<WRGBValue>(green) << 8));
}

WBool WColor::SetBlue(WUChar blue) {
  W_TRACE_SCOPE("WBool WColor::SetBlue(WUChar)");
  return SetRGB((GetRGB() & 0x00FFFF) | (static_cast<WRGBValue>(blue) << 16));
}

// Has nothing to refresh, since GetRGB does not keep the system colours it reads.
void WColor::ResetSystemColors() {}
