// The rich-text box: character and paragraph formats, the selected text, search and re-creation
// with the rich-edit settings.
#include <cstring>
#include <vexmol/wapplication.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wrichtext.hpp>
#include <vexmol/wtrace.hpp>

#include <richedit.h>

// This wraps the rich edit 1.0 control by translating between the library's format objects and the
// Win32 CHARFORMAT and PARAFORMAT records. Each get or set starts from an empty record with its
// size and mask filled in, sends one message and converts the fields. The control holds the
// formats, so nothing is cached in the object. CloneWindow therefore has to read the settings from
// the old window before the base class replaces it, and write them to the new one afterwards.
// InitializeClass must have loaded the rich edit library before a window of the class can be
// created.
W_CLASS_IMPLEMENT(WRichTextBox, WTextBox)

namespace {

// Shared by all rich-text boxes in the process, so that the library is loaded for the first one
// and not again.
WBool g_richEditLoaded = false;

// The masks go into dwMask, which tells the control which members of a record count. Both set
// functions use them unchanged, so a format is applied as a whole and not field by field.
const DWORD kCharacterMask = 0xF800001F;
const DWORD kParagraphMask = 0x1F;
// Divides the control's indents into the units of WParagraphFormat and multiplies them back: an
// indent of 0.5 is sent as 1080, and 1080 is read as 0.5.
const float kIndentUnit = 2160.0f;
// Room for a punctuation set carried across re-creation.
const UINT kPunctuationSize = 256;

CHARFORMATA EmptyCharacterFormat() {
  CHARFORMATA record;
  std::memset(&record, 0, sizeof(record));
  // The control tells the versions of the record apart by cbSize, so it must be set before the
  // record is sent, for reading as well as for writing.
  record.cbSize = sizeof(record);
  record.dwMask = kCharacterMask;
  return record;
}

PARAFORMAT EmptyParagraphFormat() {
  PARAFORMAT record;
  std::memset(&record, 0, sizeof(record));
  record.cbSize = sizeof(record);
  record.dwMask = kParagraphMask;
  return record;
}

// One punctuation class read from a window, to be written to its successor.
struct SavedPunctuation {
  // The type and the read flag stay with the characters, so that after re-creation only the sets
  // the old window really reported are written back.
  UINT type;
  bool read;
  char characters[kPunctuationSize];
  // Its szPunctuation points at the characters array of the same object. A copied SavedPunctuation
  // would still point into the original, so the entries are filled and used in place.
  PUNCTUATION record;
};

}  // namespace

// These sizes are what the control receives in cbSize. A different packing or a newer record
// layout would change them, and the build stops here instead of sending a record the control does
// not recognise.
static_assert(sizeof(CHARFORMATA) == 60, "CHARFORMAT of rich edit 1.0");
static_assert(sizeof(PARAFORMAT) == 156, "PARAFORMAT of rich edit 1.0");

// ---- WCharacterFormat and WParagraphFormat -----------------------------------------------

WCharacterFormat::WCharacterFormat()
    : autoColor(false),
      bold(false),
      italic(false),
      strikeOut(false),
      underline(false),
      protect(false),
      height(0),
      offset(0),
      color(),
      characterSet(WFCSAnsi),
      pitch(WFPDefault),
      family(WFFDontCare),
      faceName() {}

// Builds the format from a font plus the three things passed separately. The colour keeps its
// default.
WCharacterFormat::WCharacterFormat(const WFont& font, WBool autoColor_, WBool protect_,
                                   WLong offset_)
    : autoColor(autoColor_),
      bold(font.GetBold()),
      italic(font.GetItalic()),
      strikeOut(font.GetStrikeOut()),
      underline(font.GetUnderline()),
      protect(protect_),
      height(font.GetPointSize() * 20),
      offset(offset_),
      color(),
      characterSet(font.GetCharacterSet()),
      pitch(font.GetPitch()),
      family(font.GetFamily()),
      faceName(font.GetFaceName()) {}

WCharacterFormat::WCharacterFormat(const WCharacterFormat& other)
    : autoColor(other.autoColor),
      bold(other.bold),
      italic(other.italic),
      strikeOut(other.strikeOut),
      underline(other.underline),
      protect(other.protect),
      height(other.height),
      offset(other.offset),
      color(other.color),
      characterSet(other.characterSet),
      pitch(other.pitch),
      family(other.family),
      faceName(other.faceName) {}

// Heights are in twentieths of a point, so 240 gives a 12-point font. The conversion drops any
// remainder: 250 also gives 12.
WFont WCharacterFormat::GetFont() const {
  // Setters leave the null font (stock font 0) null, so the font is made from a logical font
  // carrying the same fields.
  LOGFONTA logical;
  // Clearing the record also supplies the terminator of the face name, since strncpy copies at
  // most LF_FACESIZE - 1 characters and adds none when the name is cut.
  std::memset(&logical, 0, sizeof(logical));
  if (!faceName.GetNull())
    std::strncpy(logical.lfFaceName, faceName.GetAnsiText(), LF_FACESIZE - 1);
  logical.lfPitchAndFamily = static_cast<BYTE>(pitch);
  logical.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logical.lfItalic = italic ? 1 : 0;
  logical.lfUnderline = underline ? 1 : 0;
  logical.lfStrikeOut = strikeOut ? 1 : 0;
  logical.lfCharSet = DEFAULT_CHARSET;
  WFont font(&logical, static_cast<WInt>(height / 20), nullptr);
  font.SetPointSize(static_cast<WInt>(height / 20));
  return font;
}

WParagraphFormat::WParagraphFormat()
    : alignment(0), startIndent(0), offset(0), rightIndent(0), tabStops() {}

WParagraphFormat::WParagraphFormat(const WParagraphFormat& other)
    : alignment(other.alignment),
      startIndent(other.startIndent),
      offset(other.offset),
      rightIndent(other.rightIndent),
      tabStops(other.tabStops) {}

WParagraphFormat::~WParagraphFormat() {}

// ---- WRichTextBox ------------------------------------------------------------------------

WRichTextBox::WRichTextBox() {}

WRichTextBox::~WRichTextBox() {}

// The "RICHEDIT" window class is registered by the library when it loads, so the name returned
// here is of use only after that step.
const char* WRichTextBox::InitializeClass() {
  W_TRACE_SCOPE("const char* WRichTextBox::InitializeClass()");
  if (!g_richEditLoaded) {
    WControl::InitializeCommonControls();
    // Kept for the life of the process.
    ::LoadLibraryA("RICHED32.DLL");
    g_richEditLoaded = true;
  }
  return "RICHEDIT";
}

WStyle WRichTextBox::GetDefaultStyle() const {
  return WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_DISABLENOSCROLL;
}

WBool WRichTextBox::UsesPointRecords() const { return true; }

WCharacterFormat WRichTextBox::GetCharacterFormat(WCharacterFormatType type) {
  W_TRACE_SCOPE(
      "WCharacterFormat "
      "WRichTextBox::GetCharacterFormat(WCharacterFormatType)");
  // The record goes out with its size and mask set, and the control fills in the rest. A type
  // other than selection or word reads the control's default format.
  CHARFORMATA record = EmptyCharacterFormat();
  if (WApplication::OSType() == WOSWindowsNT) record.bCharSet = 1;
  // The word form applies to the selection, so it is read from the selection too.
  WPARAM which = (type == WCFTSelection || type == WCFTWord) ? SCF_SELECTION : 0;
  ::SendMessageA(_handle, EM_GETCHARFORMAT, which, reinterpret_cast<LPARAM>(&record));

  WCharacterFormat format;
  format.autoColor = (record.dwEffects & CFE_AUTOCOLOR) != 0;
  format.bold = (record.dwEffects & CFE_BOLD) != 0;
  format.italic = (record.dwEffects & CFE_ITALIC) != 0;
  format.strikeOut = (record.dwEffects & CFE_STRIKEOUT) != 0;
  format.underline = (record.dwEffects & CFE_UNDERLINE) != 0;
  format.protect = (record.dwEffects & CFE_PROTECTED) != 0;
  format.height = record.yHeight;
  format.offset = record.yOffset;
  // Guarantees a terminator before the array is read as a string, even if the name fills all of
  // it.
  record.szFaceName[LF_FACESIZE - 1] = 0;
  format.faceName = WString(record.szFaceName);
  format.color.SetRGB(record.crTextColor);
  // Only the listed values are cast to the enumeration. Any other character set, such as 204,
  // leaves the WFCSAnsi that the constructor put there.
  switch (record.bCharSet) {
    case 0:
    case 1:
    case 2:
    case 128:
    case 255:
      format.characterSet = static_cast<WFCharSetType>(record.bCharSet);
      break;
    default:
      break;
  }
  // The low bits carry the pitch and the high four bits the family. 0x22, for example, gives
  // WFPVariable and family 0x20.
  BYTE pitchAndFamily = record.bPitchAndFamily;
  // The variable bit is tested first, so it wins if both pitch bits are set.
  if (pitchAndFamily & 2)
    format.pitch = WFPVariable;
  else if (pitchAndFamily & 1)
    format.pitch = WFPFixed;
  else
    format.pitch = WFPDefault;
  // Families above 0x50 are not cast to the enumeration but become WFFDontCare, so 0x60 is read as
  // no preference.
  BYTE family = pitchAndFamily & 0xF0;
  format.family = family <= 0x50 ? static_cast<WFFamilyType>(family) : WFFDontCare;
  return format;
}

// The mask is fixed, so a false flag in the format switches that effect off in the text; it does
// not mean "leave as it is". To change one property, read the format with GetCharacterFormat,
// alter it and send it back.
WBool WRichTextBox::SetCharacterFormat(const WCharacterFormat& format, WCharacterFormatType type) {
  W_TRACE_SCOPE(
      "WBool WRichTextBox::SetCharacterFormat(const "
      "WCharacterFormat&, WCharacterFormatType)");
  CHARFORMATA record = EmptyCharacterFormat();
  if (format.autoColor) record.dwEffects |= CFE_AUTOCOLOR;
  if (format.bold) record.dwEffects |= CFE_BOLD;
  if (format.italic) record.dwEffects |= CFE_ITALIC;
  if (format.strikeOut) record.dwEffects |= CFE_STRIKEOUT;
  if (format.underline) record.dwEffects |= CFE_UNDERLINE;
  if (format.protect) record.dwEffects |= CFE_PROTECTED;
  record.yHeight = format.height;
  record.yOffset = format.offset;
  if (!format.faceName.GetNull()) {
    // At most LF_FACESIZE - 1 characters are copied, and the line after it ends the string, so a
    // longer name is cut instead of running past the array.
    std::strncpy(record.szFaceName, format.faceName.GetAnsiText(), LF_FACESIZE - 1);
    record.szFaceName[LF_FACESIZE - 1] = 0;
  }
  record.bCharSet = static_cast<BYTE>(format.characterSet);
  // Pitch and family occupy separate bits of one byte, so they can be joined with OR.
  // GetCharacterFormat splits them again.
  record.bPitchAndFamily = static_cast<BYTE>(format.pitch | format.family);
  record.crTextColor = format.color.GetRGB();
  WPARAM which;
  switch (type) {
    case WCFTDefault:
      which = 0;
      break;
    case WCFTSelection:
      which = SCF_SELECTION;
      break;
    case WCFTWord:
      // SCF_WORD works only together with SCF_SELECTION, so both are sent.
      which = SCF_SELECTION | SCF_WORD;
      break;
    default:
      which = static_cast<WPARAM>(type);
      break;
  }
  return ::SendMessageA(_handle, EM_SETCHARFORMAT, which, reinterpret_cast<LPARAM>(&record)) != 0;
}

WParagraphFormat WRichTextBox::GetParagraphFormat() {
  W_TRACE_SCOPE("WParagraphFormat WRichTextBox::GetParagraphFormat()");
  // Sends a prepared record, lets the control fill it and converts the answer. The indents are
  // scaled by kIndentUnit, but tab stops are passed through in the control's own units, here and
  // in SetParagraphFormat.
  PARAFORMAT record = EmptyParagraphFormat();
  if (WApplication::OSType() == WOSWindowsNT) record.wAlignment = PFA_LEFT;
  ::SendMessageA(_handle, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record));
  WParagraphFormat format;
  format.startIndent = static_cast<float>(record.dxStartIndent / kIndentUnit);
  format.rightIndent = static_cast<float>(record.dxRightIndent / kIndentUnit);
  format.offset = static_cast<float>(record.dxOffset / kIndentUnit);
  // The library numbers alignment 0 left, 1 centre, 2 right, while the PFA_ constants use other
  // numbers, so each value is mapped and not cast. Any other answer is read as left.
  switch (record.wAlignment) {
    case PFA_CENTER:
      format.alignment = 1;
      break;
    case PFA_RIGHT:
      format.alignment = 2;
      break;
    default:
      format.alignment = 0;
      break;
  }
  int count = record.cTabCount;
  // rgxTabs has room for MAX_TAB_STOPS entries, so the count is limited before it is used as an
  // index. A count of zero leaves the list empty.
  if (count > MAX_TAB_STOPS) count = MAX_TAB_STOPS;
  if (count > 0) {
    format.tabStops.SetCount(count);
    for (int i = 0; i < count; ++i) format.tabStops[i] = record.rgxTabs[i];
  }
  return format;
}

WBool WRichTextBox::SetParagraphFormat(const WParagraphFormat& format) {
  W_TRACE_SCOPE("WBool WRichTextBox::SetParagraphFormat(const WParagraphFormat&)");
  PARAFORMAT record = EmptyParagraphFormat();
  record.wNumbering = 0;
  // The cast drops the fraction, so an indent read back may be slightly smaller in size than the
  // one set.
  record.dxStartIndent = static_cast<LONG>(format.startIndent * kIndentUnit);
  record.dxRightIndent = static_cast<LONG>(format.rightIndent * kIndentUnit);
  record.dxOffset = static_cast<LONG>(format.offset * kIndentUnit);
  int count = format.tabStops.GetCount();
  // Tab stops beyond MAX_TAB_STOPS are left out without an error; the first ones are kept in
  // order.
  if (count > MAX_TAB_STOPS) count = MAX_TAB_STOPS;
  record.cTabCount = static_cast<SHORT>(count);
  for (int i = 0; i < count; ++i) record.rgxTabs[i] = format.tabStops[i];
  switch (format.alignment) {
    case 0:
      record.wAlignment = PFA_LEFT;
      break;
    case 1:
      record.wAlignment = PFA_CENTER;
      break;
    case 2:
      record.wAlignment = PFA_RIGHT;
      break;
    default:
      record.wAlignment = 0;
      break;
  }
  return ::SendMessageA(_handle, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record)) != 0;
}

WString WRichTextBox::GetSelectedText() const {
  W_TRACE_SCOPE("WString WRichTextBox::GetSelectedText() const");
  WRange selection = GetEditSelection();
  WLong characters = selection.end - selection.start;
  if (characters < 0) characters = 0;
  // Positions count characters; a character may take two bytes on a double-byte code page.
  WULong bytes = static_cast<WULong>(characters) * (WString::_osIsMultiByte ? 2 : 1) + 1;
  WString text;
  char* buffer = text.Lock(bytes, WStringTypeAnsi);
  if (!buffer) return WString();
  // The answer may count characters or bytes: the control's terminator ends the text.
  std::memset(buffer, 0, bytes);
  // With nothing selected no message is sent, and the cleared buffer yields an empty string.
  if (characters > 0) ::SendMessageA(_handle, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer));
  buffer[bytes - 1] = 0;
  text.Unlock();
  return text;
}

WLong WRichTextBox::FindTextA(const WString& text, WBool matchCase, WBool wholeWord, WLong start,
                              WLong end) {
  W_TRACE_SCOPE(
      "WLong WRichTextBox::FindTextA(const WString&, WBool, WBool, "
      "WLong, WLong)");
  // Start and end limit the search in character positions, and an end of -1 means up to the end of
  // the text. The control answers the position of the match, or -1 if there is none.
  WPARAM flags = (matchCase ? FR_MATCHCASE : 0) | (wholeWord ? FR_WHOLEWORD : 0);
  FINDTEXTA record;
  record.chrg.cpMin = start;
  record.chrg.cpMax = end;
  // The record borrows the characters of text. That is enough, because SendMessage returns only
  // when the search is over.
  record.lpstrText = text.GetAnsiText();
  return static_cast<WLong>(
      ::SendMessageA(_handle, EM_FINDTEXT, flags, reinterpret_cast<LPARAM>(&record)));
}

WBool WRichTextBox::CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) {
  W_TRACE_SCOPE("WBool WRichTextBox::CloneWindow(WStyle, WStyle, void*)");
  // Without a window there is nothing to read the settings from, so the call is refused before
  // anything is changed.
  if (!_handle) return false;
  LRESULT eventMask = ::SendMessageA(_handle, EM_GETEVENTMASK, 0, 0);
  COMPCOLOR imeColors[4];
  std::memset(imeColors, 0, sizeof(imeColors));
  bool imeColorsRead =
      ::SendMessageA(_handle, EM_GETIMECOLOR, 0, reinterpret_cast<LPARAM>(imeColors)) != 0;
  LRESULT imeOptions = ::SendMessageA(_handle, EM_GETIMEOPTIONS, 0, 0);
  SavedPunctuation punctuation[3] = {};
  const UINT kinds[3] = {PC_LEADING, PC_FOLLOWING, PC_DELIMITER};
  for (int i = 0; i < 3; ++i) {
    SavedPunctuation& saved = punctuation[i];
    saved.type = kinds[i];
    // Tells the control how much room the characters array has.
    saved.record.iSize = kPunctuationSize;
    saved.record.szPunctuation = saved.characters;
    saved.read = ::SendMessageA(_handle, EM_GETPUNCTUATION, saved.type,
                                reinterpret_cast<LPARAM>(&saved.record)) != 0;
  }
  LRESULT wordWrap = ::SendMessageA(_handle, EM_GETWORDWRAPMODE, 0, 0);
  WParagraphFormat paragraph = GetParagraphFormat();
  // The second and third entries both come from the selection. They are kept apart because they
  // are applied with different scopes below.
  WCharacterFormat formats[3] = {GetCharacterFormat(WCFTDefault), GetCharacterFormat(WCFTSelection),
                                 GetCharacterFormat(WCFTWord)};
  // Setting the formats marks the text as modified.
  LRESULT modified = ::SendMessageA(_handle, EM_GETMODIFY, 0, 0);

  // From here on _handle is used for the new window, so every value needed from the old one must
  // have been read above.
  WBool made = WTextBox::CloneWindow(style, extendedStyle, createParameter);

  ::SendMessageA(_handle, EM_SETEVENTMASK, 0, eventMask);
  // Settings the control did not report are left at the new window's own.
  if (imeColorsRead)
    ::SendMessageA(_handle, EM_SETIMECOLOR, 0, reinterpret_cast<LPARAM>(imeColors));
  ::SendMessageA(_handle, EM_SETIMEOPTIONS, ECOOP_SET, imeOptions);
  for (SavedPunctuation& saved : punctuation)
    if (saved.read)
      ::SendMessageA(_handle, EM_SETPUNCTUATION, saved.type,
                     reinterpret_cast<LPARAM>(&saved.record));
  ::SendMessageA(_handle, EM_SETWORDWRAPMODE, static_cast<WPARAM>(wordWrap), 0);
  // The selection formats come after the default format, so the selection ends up with its own.
  SetCharacterFormat(formats[0], WCFTDefault);
  SetCharacterFormat(formats[1], WCFTSelection);
  SetCharacterFormat(formats[2], WCFTWord);
  SetParagraphFormat(paragraph);
  ::SendMessageA(_handle, EM_SETMODIFY, modified ? TRUE : FALSE, 0);
  return made;
}
