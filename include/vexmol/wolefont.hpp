// OLE font objects: the IFont wrapper and the standard font properties through automation.
#pragma once
#include <olectl.h>

#include "woleauto.hpp"

// Offers two separate ways to a font: WIFont calls the IFont interface directly, while WFontDisp
// reads and sets the font properties of an object through IDispatch. WOleFontDesc is plain data
// that describes a font for the first of them, in a constructor and in a factory method. A WIFont
// can be empty, so its interface pointer may be null.
typedef IFont _wWPIFont;

class VXM_API WOleFontDesc {
 public:
  WOleFontDesc();

  WString name;
  // A CY counts ten-thousandths, so 8.25 points is held exactly, as 82500.
  WCurrency size;  // points
  WShort weight;
  WShort charset;
  WBool italic;
  WBool underline;
  WBool strikethrough;
};

typedef TEXTMETRICW WTextMetricOLE;

// Holds one reference to an IFont, or none.
class VXM_API WIFont {
 public:
  WIFont();
  WIFont(const WOleFontDesc& desc);
  WIFont(const _wWPIFont* font);
  WIFont(const WIFont& other);
  virtual ~WIFont();
  WIFont& operator=(const WIFont& other) = delete;

  static WIFont* CreateFontA();
  static WIFont* CreateFontIndirectA(const WOleFontDesc& desc);

  WBool QueryInterface(const WString& iid, void** out);
  WULong AddRef();
  WULong Release();
  WBool get_Name(WString& name);
  WBool put_Name(const WString& name);
  WBool get_Size(WCurrency& size);
  WBool put_Size(const WCurrency& size);
  WBool get_Bold(WBool& on);
  WBool put_Bold(WBool on);
  WBool get_Italic(WBool& on);
  WBool put_Italic(WBool on);
  WBool get_Underline(WBool& on);
  WBool put_Underline(WBool on);
  WBool get_Strikethrough(WBool& on);
  WBool put_Strikethrough(WBool on);
  WBool get_Weight(WShort& weight);
  WBool put_Weight(WShort weight);
  WBool get_Charset(WShort& charset);
  WBool put_Charset(WShort charset);
  WBool get_hFont(WFontHandle& font);
  WBool Clone(WIFont& out);
  WBool IsEqual(const WIFont& other);
  // The arguments matter only as a ratio: 96 logical units to 2540 HIMETRIC means 96 units to the
  // inch.
  WBool SetRatio(WLong logical, WLong himetric);
  WBool QueryTextMetrics(WTextMetricOLE& metrics);
  // The handle from get_hFont stays the property of the font object. Balance each successful
  // AddRefHfont with one ReleaseHfont, and do not call DeleteObject on it.
  WBool AddRefHfont(WFontHandle font);
  WBool ReleaseHfont(WFontHandle font);
  _wWPIFont* GetIFont() const;

 private:
  IFont* _font;
};

// The standard font properties of any font object, through its IDispatch.
class VXM_API WFontDisp : public WOleDispatchHelper {
  W_CLASS_IDENTITY(WFontDisp)
 public:
  WFontDisp();
  WFontDisp(const _wWPIDispatch* dispatch, bool adopt = false, bool loadTypeInfo = false);
  WFontDisp(const _wWPIUnknown* unknown, bool releaseUnknown = false, bool loadTypeInfo = false);

  WString GetName();
  WBool SetName(const WString& name);
  WCurrency GetSize();
  WBool SetSize(const WCurrency& size);
  // Automation booleans are 16 bits wide with -1 for true, so test these shorts against zero and
  // not against 1.
  short GetBold();
  WBool SetBold(short on);
  short GetItalic();
  WBool SetItalic(short on);
  short GetUnderline();
  WBool SetUnderline(short on);
  short GetStrikethrough();
  WBool SetStrikethrough(short on);
  short GetWeight();
  WBool SetWeight(short weight);
  short GetCharset();
  WBool SetCharset(short charset);
};
