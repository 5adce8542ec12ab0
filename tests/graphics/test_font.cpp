// Fonts: stock numbers, handles, logical fonts, the textual form and conversions. Faces map to
// DejaVu under Wine, so glyph sizes are checked by their relations only.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wstring.hpp>

#include "test_canvas_support.hpp"

using namespace vxgfx;

namespace {

// A canvas of 96 dots per inch (Wine's memory contexts and screen answer 96).
class Dpi96 {
 public:
  Dpi96() : canvas(::CreateCompatibleDC(nullptr), true) {}
  // The vertical resolution, because font heights are derived from it: points * dpi / 72.
  int Dpi() const { return ::GetDeviceCaps(canvas.GetHandle(), LOGPIXELSY); }
  WCanvas canvas;
};

// Keeps a null string apart from an empty one in failure messages and comparisons.
std::string Text(const WString& s) { return s.GetNull() ? "<null>" : s.GetAnsiText(); }

// The structure starts zeroed and at most 31 characters are copied, so the face name stays
// terminated. The zeroed remainder also lets one test compare whole structures byte by byte.
LOGFONTA Logical(const char* face, LONG height, LONG weight) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

// ---- stock fonts -----------------------------------------------------------------------

TEST(FontStock, StockNumbersGiveTheSystemStockObjects) {
  struct Case {
    WFStockFont stock;
    int object;  // -1: no stock object
    const char* name;
  };
  // One row has no system object behind it: the font still counts as stock and has a name, but its
  // handle is null and it is not valid.
  const Case cases[] = {
      {WFSOEMFixed, OEM_FIXED_FONT, "OEMFixed"},
      {WFSAnsiFixed, ANSI_FIXED_FONT, "AnsiFixed"},
      {WFSAnsi, ANSI_VAR_FONT, "Ansi"},
      {WFSSystem, SYSTEM_FONT, "System"},
      {WFSDeviceDefault, DEVICE_DEFAULT_FONT, "DeviceDefault"},
      {WFSDefaultPalette, -1, "DefaultPalette"},
      {WFSSystemFixed, SYSTEM_FIXED_FONT, "SystemFixed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WFont font(c.stock);
    EXPECT_TRUE(font.GetStock());
    HGDIOBJ expected = c.object < 0 ? nullptr : ::GetStockObject(c.object);
    // With false the handle is asked for as it is; with true a null font answers the system font,
    // as the null font test shows.
    EXPECT_EQ(font.GetHandle(false), expected);
    EXPECT_EQ(font.GetValid(), expected != nullptr);
    EXPECT_EQ(Text(font.GetFaceName()), c.name);
    EXPECT_EQ(Text(font.GetName()), c.name);
    // The textual form names the same stock font.
    WFont byName(c.name);
    // The name alone, without a point size, leads back to the stock font. A size in front would
    // make it a face name.
    EXPECT_TRUE(byName.GetStock());
    EXPECT_EQ(byName.GetHandle(false), expected);
  }
  // Under Wine the library runs as Windows NT, where the default GUI font is the system font.
  EXPECT_EQ(WFont(WFSDefaultGUI).GetHandle(), ::GetStockObject(SYSTEM_FONT));
  // An unknown stock number gives null even with true, unlike the null font.
  EXPECT_EQ(WFont(static_cast<WFStockFont>(99)).GetHandle(true), nullptr);
  EXPECT_EQ(WFont::GetSystemFont().GetHandle(), ::GetStockObject(SYSTEM_FONT));
  EXPECT_FALSE(WFont::GetNullFont().GetStock());
  EXPECT_TRUE(WFont::GetDefaultGUIFont().GetStock());
}

TEST(FontStock, NullFontDefaults) {
  // No handle, no stock number and no logical font. The getters still answer: weight 400 is
  // normal, -1 stands for no point size, and names are null, not empty.
  WFont null;
  EXPECT_FALSE(null.GetStock());
  EXPECT_EQ(null.GetHandle(true), ::GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(null.GetHandle(false), nullptr);
  EXPECT_FALSE(null.GetValid());
  EXPECT_EQ(null.GetWeight(), 400);
  EXPECT_EQ(null.GetPointSize(), -1);
  EXPECT_EQ(null.GetCharacterSet(), 1);
  EXPECT_FALSE(null.GetBold());
  EXPECT_TRUE(null.GetFaceName().GetNull());
  EXPECT_TRUE(null.GetName().GetNull());
  EXPECT_EQ(null.GetWidth(), 0);
  // The average width is 0 here and conversions to dialog units divide by it, so the answer must
  // be 0 without a division.
  EXPECT_EQ(null.PixelToHorizDU(10), 0);
  // There is no logical font to change, so the setter refuses and does not invent one.
  EXPECT_FALSE(null.SetBold(true));
  LOGFONTA lf;
  EXPECT_FALSE(null.CopyToLogicalFont(&lf));
}

TEST(FontStock, ChangingAStockFontGivesItsOwnSystemFont) {
  // The copy is taken before the change, to show that changing one holder leaves the other as it
  // was.
  WFont a(WFSAnsi), b(a);
  ASSERT_TRUE(a.SetBold(true));
  EXPECT_FALSE(a.GetStock());
  HFONT bold = a.GetHandle(false);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, ::GetStockObject(ANSI_VAR_FONT));
  LOGFONTA lf;
  // Asks GDI for the font's data, so the check covers the system font itself and not just the
  // values the object remembers.
  ASSERT_NE(::GetObjectA(bold, sizeof(lf), &lf), 0);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  // The copy stays the stock font, and the stock object lives on.
  EXPECT_TRUE(b.GetStock());
  EXPECT_EQ(b.GetHandle(false), ::GetStockObject(ANSI_VAR_FONT));
  // This was the last holder of the bold font, so its system font is deleted and GDI no longer
  // knows the handle. The stock object must survive the same call.
  a.Clear();
  EXPECT_EQ(::GetObjectType(bold), 0u);
  EXPECT_EQ(::GetObjectType(::GetStockObject(ANSI_VAR_FONT)), static_cast<DWORD>(OBJ_FONT));
}

TEST(FontStock, ReadingAStockFontTurnsItIntoARecordAroundTheStockObject) {
  WFont font(WFSSystem);
  (void)font.GetBold();
  // Reading an attribute clears the stock mark while the handle stays the same. Code that depends
  // on GetStock has to ask before it reads attributes; measuring with GetWidth and GetHeight does
  // not have this effect.
  EXPECT_FALSE(font.GetStock());
  EXPECT_EQ(font.GetHandle(false), ::GetStockObject(SYSTEM_FONT));
  LOGFONTA expected;
  ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(expected), &expected);
  EXPECT_EQ(font.GetWeight(), expected.lfWeight);
  font.Clear();  // not owned: the stock object is left alone
  EXPECT_EQ(::GetObjectType(::GetStockObject(SYSTEM_FONT)), static_cast<DWORD>(OBJ_FONT));
}

// ---- handles and logical fonts ---------------------------------------------------------

TEST(FontHandles, FontFromAHandleReadsItsLogicalFontAndOwnsItOnlyWhenAsked) {
  // Both passes do the same work and differ in who has to delete the handle at the end.
  for (bool owned : {false, true}) {
    SCOPED_TRACE(owned);
    HFONT handle = ::CreateFontA(-20, 0, 0, 0, FW_SEMIBOLD, TRUE, FALSE, TRUE, ANSI_CHARSET, 0, 0,
                                 0, 0, "Arial");
    ASSERT_NE(handle, nullptr);
    {
      // Two objects now share the handle, so clearing one must not delete it, whatever the
      // ownership.
      WFont font(handle, owned);
      WFont copy(font);
      EXPECT_EQ(font.GetHandle(false), handle);
      EXPECT_EQ(font.GetWeight(), FW_SEMIBOLD);
      EXPECT_TRUE(font.GetItalic());
      EXPECT_TRUE(font.GetStrikeOut());
      EXPECT_FALSE(font.GetUnderline());
      EXPECT_EQ(Text(font.GetFaceName()), "Arial");
      // A height of -20 is a character height of 20 pixels: 20 * 72 / 96 = 15 points.
      EXPECT_EQ(font.GetPointSize(), 15);  // 20 pixels at 96 dpi
      font.Clear();
      EXPECT_NE(::GetObjectType(handle), 0u);  // the copy still holds it
    }
    // The copy has gone out of scope by now. The handle must be dead exactly when it was owned;
    // otherwise the test still has to delete it itself.
    EXPECT_EQ(::GetObjectType(handle) == 0, owned);
    if (!owned) ::DeleteObject(handle);
  }
  // The cast selects the handle constructor. Ownership of a null handle leaves an empty font that
  // is not stock.
  WFont none(static_cast<HFONT>(nullptr), true);
  EXPECT_EQ(none.GetHandle(false), nullptr);
  EXPECT_FALSE(none.GetStock());
}

TEST(FontHandles, LogicalFontMakesItsSystemFontOnFirstUse) {
  LOGFONTA lf = Logical("Arial", -16, FW_BOLD);
  lf.lfUnderline = 1;
  WFont font(&lf);
  LOGFONTA back;
  ASSERT_TRUE(font.CopyToLogicalFont(&back));
  // Comparing raw bytes works because Logical zeroes the structure, unused name bytes included.
  EXPECT_EQ(memcmp(&back, &lf, sizeof(lf)), 0);
  // Up to here there was just a logical font; this call creates the system font. A second call
  // must return the same handle, or each use would leave another font behind.
  HFONT handle = font.GetHandle(false);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(font.GetHandle(false), handle);  // made once
  LOGFONTA system;
  ::GetObjectA(handle, sizeof(system), &system);
  EXPECT_EQ(system.lfHeight, -16);
  EXPECT_EQ(system.lfWeight, FW_BOLD);
  EXPECT_EQ(system.lfUnderline, 1);
  EXPECT_TRUE(WFont::IsValidHandle(handle, false));
  // The cast selects the constructor for logical fonts; a null pointer gives a font that is not
  // valid.
  EXPECT_FALSE(WFont(static_cast<const LOGFONTA*>(nullptr)).GetValid());
}

TEST(FontHandles, LongFormBuildsTheLogicalFont) {
  Dpi96 dc;
  // The canvas supplies the resolution for the point size: 12 * 96 / 72 = 16, stored as -16
  // because a negative height means the character height without internal leading.
  WFont font(WString("Arial"), 12, &dc.canvas, 0, 0, 0, 0, WFBBold, true, false, false, WFCSAnsi,
             WFOPTrueType, WFCPDefault, WFQProof, WFPVariable, WFFSwiss);
  LOGFONTA lf;
  ASSERT_TRUE(font.CopyToLogicalFont(&lf));
  EXPECT_EQ(lf.lfHeight, -::MulDiv(12, dc.Dpi(), 72));
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  // The library's own precision and quality values must arrive as the matching Win32 constants.
  EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
  EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
  // Pitch and family share one byte in LOGFONT, so reading each back also shows that the two were
  // separated again.
  EXPECT_EQ(font.GetPitch(), WFPVariable);
  EXPECT_EQ(font.GetFamily(), WFFSwiss);
  EXPECT_EQ(font.GetPointSize(), 12);
}

TEST(FontHandles, CopiesShareUntilOneChanges) {
  WFont a("10.Arial"), b(a);
  HFONT shared = a.GetHandle(false);
  EXPECT_EQ(b.GetHandle(false), shared);
  // The first change gives b its own logical font and system font. The handle, italic flag and
  // name of a stay as they were.
  ASSERT_TRUE(b.SetItalic(true));
  EXPECT_NE(b.GetHandle(false), shared);
  EXPECT_EQ(a.GetHandle(false), shared);
  EXPECT_FALSE(a.GetItalic());
  EXPECT_TRUE(b.GetItalic());
  EXPECT_EQ(Text(a.GetName()), "10.Arial");
  // Every setter works on a private copy, also for a font that is the only holder.
  WFont only("10.Arial");
  // Asked for before any setter runs, so that a system font exists whose deletion can be observed
  // below.
  HFONT before = only.GetHandle(false);
  // The lambdas capture nothing and so convert to plain function pointers, which lets a table hold
  // them with their names.
  struct Setter {
    const char* name;
    bool (*apply)(WFont&);
  };
  const Setter setters[] = {
      {"weight", [](WFont& f) { return f.SetWeight(300); }},
      {"underline", [](WFont& f) { return f.SetUnderline(true); }},
      {"strike", [](WFont& f) { return f.SetStrikeOut(true); }},
      {"charset", [](WFont& f) { return f.SetCharacterSet(WFCSSymbol); }},
      {"out", [](WFont& f) { return f.SetOutputPrecision(WFOPStroke); }},
      {"clip", [](WFont& f) { return f.SetClipPrecision(WFCPStroke); }},
      {"quality", [](WFont& f) { return f.SetQuality(WFQDraft); }},
      {"family", [](WFont& f) { return f.SetFamily(WFFModern); }},
      {"pitch", [](WFont& f) { return f.SetPitch(WFPFixed); }},
      {"points", [](WFont& f) { return f.SetPointSize(20); }},
      {"face", [](WFont& f) { return f.SetFaceName(WString("Courier New")); }},
  };
  // All setters act on the same font, and the getters are checked after the last one. A setter
  // that undid an earlier change would show, for instance pitch overwriting family in the byte
  // they share.
  for (const Setter& s : setters) EXPECT_TRUE(s.apply(only)) << s.name;
  EXPECT_EQ(::GetObjectType(before), 0u);  // the old system font went with the old record
  EXPECT_EQ(only.GetWeight(), 300);
  EXPECT_TRUE(only.GetUnderline());
  EXPECT_TRUE(only.GetStrikeOut());
  EXPECT_EQ(only.GetCharacterSet(), WFCSSymbol);
  EXPECT_EQ(only.GetOutputPrecision(), WFOPStroke);
  EXPECT_EQ(only.GetClipPrecision(), WFCPStroke);
  EXPECT_EQ(only.GetQuality(), WFQDraft);
  EXPECT_EQ(only.GetFamily(), WFFModern);
  EXPECT_EQ(only.GetPitch(), WFPFixed);
  EXPECT_EQ(only.GetPointSize(), 20);
  EXPECT_EQ(Text(only.GetFaceName()), "Courier New");
  // A null face name is refused.
  EXPECT_FALSE(only.SetFaceName(WString()));
}

TEST(FontHandles, IsValidHandle) {
  HFONT handle = ::CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  EXPECT_TRUE(WFont::IsValidHandle(handle, false));
  ::DeleteObject(handle);
  // The second argument decides the answer for a null handle and nothing else: a deleted font is
  // refused even when null is allowed.
  EXPECT_FALSE(WFont::IsValidHandle(handle, true));
  EXPECT_TRUE(WFont::IsValidHandle(nullptr, true));
  EXPECT_FALSE(WFont::IsValidHandle(nullptr, false));
}

// ---- the textual form ------------------------------------------------------------------

TEST(FontName, ReadingTheTextualForm) {
  Dpi96 dc;
  // MulDiv rounds to the nearest integer: 14 points give 14 * 96 / 72 = 18.67, so the height is
  // -19.
  auto height = [&](int points) { return -::MulDiv(points, dc.Dpi(), 72); };
  // The points field is what ParseName reports, with 0 for text without a size. The other fields
  // describe the resulting logical font.
  struct Case {
    const char* text;
    int points;
    LONG height;
    const char* face;
    LONG weight;
    BYTE italic, underline, strike, charset;
    LONG width;
  };
  // Points and commas both separate, repeated separators count as one, and keywords ignore case.
  // Unknown attributes such as Fancy and a Weight without a value change nothing. A later weight
  // replaces an earlier one, so Light followed by Weight=250 gives 250. A character set is kept as
  // a byte, so -2 becomes 254. "12.System" has a size and is therefore a face name, not the stock
  // font.
  const Case cases[] = {
      {"8.MS Sans Serif.Bold", 8, height(8), "MS Sans Serif", 700, 0, 0, 0, 0, 0},
      {"10.Arial.Bold.Italic", 10, height(10), "Arial", 700, 1, 0, 0, 0, 0},
      {"12.System", 12, height(12), "System", 400, 0, 0, 0, 0, 0},
      {"Arial,Weight=600,CharSet=2", 0, 0, "Arial", 600, 0, 0, 0, 2, 0},
      {"Arial.Fancy", 0, 0, "Arial", 400, 0, 0, 0, 0, 0},
      {"  14.,.Times.underline.STRIKEOUT.heavy", 14, height(14), "Times", 900, 0, 1, 1, 0, 0},
      {"Arial.Light.Weight=250", 0, 0, "Arial", 250, 0, 0, 0, 0, 0},
      {"Arial.CharSet= -2", 0, 0, "Arial", 400, 0, 0, 0, 254, 0},
      {"Arial.Weight", 0, 0, "Arial", 400, 0, 0, 0, 0, 0},
      // Height and width are read back, as the writer writes them.
      {"Arial.Height=20.Width=8", 0, 20, "Arial", 400, 0, 0, 0, 0, 8},
      {"Arial.Height=-16.Width =7", 0, -16, "Arial", 400, 0, 0, 0, 0, 7},
      {"Arial.a=b=30", 0, 0, "Arial", 400, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WFont font(c.text, &dc.canvas);
    LOGFONTA lf;
    ASSERT_TRUE(font.CopyToLogicalFont(&lf));
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfUnderline, c.underline);
    EXPECT_EQ(lf.lfStrikeOut, c.strike);
    EXPECT_EQ(lf.lfCharSet, c.charset);
    EXPECT_EQ(lf.lfWidth, c.width);
    // A font made from text answers that text.
    EXPECT_EQ(Text(font.GetName()), c.text);
    LOGFONTA parsed;
    // Both outputs start with values that differ from the expected ones, so the check fails if
    // ParseName leaves them unwritten.
    WFStockFont stock = WFSAnsi;
    WInt points = -1;
    ASSERT_TRUE(WFont::ParseName(c.text, &parsed, &stock, &points, dc.canvas.GetHandle()));
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(stock, WFSNone);
  }
  EXPECT_EQ(dc.Dpi(), 96);  // the heights above are then those of the documented examples
  EXPECT_EQ(height(8), -11);
  EXPECT_EQ(height(10), -13);
  EXPECT_TRUE(WFont("system").GetStock());
  EXPECT_FALSE(WFont("  sYsTeM ").GetStock());  // the trailing blank belongs to a face name
}

TEST(FontName, WritingTheTextualForm) {
  Dpi96 dc;
  WFont bold("10.Arial", &dc.canvas);
  // After a change the stored text no longer fits, so the name is written anew from the fields.
  ASSERT_TRUE(bold.SetBold(true));
  EXPECT_EQ(Text(bold.GetName()), "10.Arial.Bold");

  LOGFONTA lf = Logical("Arial", -16, 0);
  // Weight 0 has to be written out, because a name without a weight is read as 400.
  EXPECT_EQ(Text(WFont(&lf, 0, &dc.canvas).GetName()), "Arial.Height=-16.Weight=0");

  // Every optional attribute is set to show their order. 650 has no keyword and is written as a
  // number; the blank in "Width =" belongs to the written form, and the reader accepts it.
  lf = Logical("Courier New", -20, 650);
  lf.lfWidth = 9;
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfStrikeOut = 1;
  lf.lfCharSet = 204;
  EXPECT_EQ(Text(WFont(&lf, 0, &dc.canvas).GetName()),
            "Courier New.Height=-20.Width =9.Weight=650.Italic.Underline.Strikeout.CharSet=204");
  // A point size that does not give the height: the height is written too.
  lf = Logical("Arial", -40, FW_NORMAL);
  // 10 points at 96 dpi give -13. The height -40 differs and must be written, while -13 follows
  // from the point size and is left out.
  EXPECT_EQ(Text(WFont(&lf, 10, &dc.canvas).GetName()), "10.Arial.Height=-40");
  lf.lfHeight = -13;
  EXPECT_EQ(Text(WFont(&lf, 10, &dc.canvas).GetName()), "10.Arial");
}

TEST(FontName, WriteThenReadRoundTripsEveryField) {
  Dpi96 dc;
  struct Variant {
    int points;
    LONG height, width, weight;
    BYTE italic, underline, strike, charset;
    const char* face;
  };
  // The rows cover heights of both signs and zero, and point sizes that do and do not give the
  // height. 7 points give 9.33, rounded to -9, so that row needs no height in its name, whereas 12
  // points with -30 does. Character set 255 is the largest a byte holds.
  const Variant variants[] = {
      {0, -16, 0, 0, 0, 0, 0, 0, "Arial"},
      {0, 0, 0, 400, 0, 0, 0, 0, "Arial"},
      {0, 24, 11, 700, 1, 0, 0, 0, "Times New Roman"},
      {0, -9, 3, 123, 0, 1, 1, 255, "Courier New"},
      {12, -16, 0, 400, 0, 0, 0, 0, "Arial"},
      {12, -30, 5, 900, 1, 1, 1, 2, "Symbol"},
      {7, -9, 0, 300, 0, 0, 1, 238, "Tahoma"},
      {0, -12, 0, 1000, 0, 0, 0, 128, "MS Gothic"},
  };
  for (const Variant& v : variants) {
    LOGFONTA lf = Logical(v.face, v.height, v.weight);
    lf.lfWidth = v.width;
    lf.lfItalic = v.italic;
    lf.lfUnderline = v.underline;
    lf.lfStrikeOut = v.strike;
    lf.lfCharSet = v.charset;
    WFont original(&lf, v.points, &dc.canvas);
    // The name is the sole link between the two fonts: whatever it omits must come back as the
    // reader's default.
    std::string name = Text(original.GetName());
    SCOPED_TRACE(name);
    WFont back(name.c_str(), &dc.canvas);
    LOGFONTA read;
    ASSERT_TRUE(back.CopyToLogicalFont(&read));
    EXPECT_EQ(read.lfHeight, lf.lfHeight);
    EXPECT_EQ(read.lfWidth, lf.lfWidth);
    EXPECT_EQ(read.lfWeight, lf.lfWeight);
    EXPECT_EQ(read.lfItalic, lf.lfItalic);
    EXPECT_EQ(read.lfUnderline, lf.lfUnderline);
    EXPECT_EQ(read.lfStrikeOut, lf.lfStrikeOut);
    EXPECT_EQ(read.lfCharSet, lf.lfCharSet);
    EXPECT_STREQ(read.lfFaceName, lf.lfFaceName);
    // The logical font does not hold the point size, so it is checked through ParseName. Null
    // pointers skip the outputs that are not wanted.
    WInt points = -1;
    WFont::ParseName(name.c_str(), nullptr, nullptr, &points, dc.canvas.GetHandle());
    EXPECT_EQ(points, v.points);
  }

  // A changed font written and read again, through several changes.
  WFont font("9.Arial", &dc.canvas);
  // The setters build on each other: 15 points replace the 9 from the text, and weight 800 is
  // written as the keyword ExtraBold. The final name must show all four changes.
  font.SetPointSize(15);
  font.SetWeight(FW_EXTRABOLD);
  font.SetUnderline(true);
  font.SetCharacterSet(WFCSGreek);
  std::string name = Text(font.GetName());
  EXPECT_EQ(name, "15.Arial.ExtraBold.Underline.CharSet=161");
  WFont back(name.c_str(), &dc.canvas);
  EXPECT_EQ(back.GetPointSize(), 15);
  EXPECT_EQ(back.GetWeight(), FW_EXTRABOLD);
  EXPECT_TRUE(back.GetUnderline());
  EXPECT_EQ(back.GetCharacterSet(), WFCSGreek);
}

TEST(FontName, MalformedTruncatedAndOverlongNames) {
  // Texts that are no font at all still make a font (with the face as written, cut to 31
  // characters) or are refused; none of them may crash.
  const std::string longFace(1000, 'F');
  // The attribute follows the overlong face, so cutting the name must not stop the parser from
  // reaching Bold.
  std::string hugeName = "12." + std::string(100000, 'x') + ".Bold";
  std::string manyAttributes = "Arial";
  // Each repetition also adds stray equal signs and separators, which must not keep Italic from
  // being recognised.
  for (int i = 0; i < 5000; ++i) manyAttributes += ".Italic=.=,";
  const char* odd[] = {
      "",
      ".",
      "....",
      ",,,,",
      "=",
      "==.=",
      " ",
      "\t\r\n",
      "Arial.",
      "Arial..,,.",
      ".Bold",
      "Arial.=5",
      "Arial.Weight=",
      "Arial.Weight=abc",
      "Arial.Weight=99999999999999999999",
      "Arial.CharSet=-99999999999999",
      "Arial.Height=--5",
      "10",
      "10.",
      "0.System.Bold",
      "\xff\xfe\x80.\x81",
      "Arial.Weight=-2147483648",
      "Arial=Bold",
      "12,Arial,Bold,Italic",
  };
  Dpi96 dc;
  // No result is checked here. The calls make the system font, write the name and read the fields,
  // so each odd text passes through all three.
  for (const char* text : odd) {
    SCOPED_TRACE(text);
    WFont font(text, &dc.canvas);
    (void)font.GetHandle(false);
    (void)font.GetName();
    (void)font.GetWeight();
  }
  WFont empty("", &dc.canvas);
  // The face name is empty but not null, unlike that of a null font.
  EXPECT_STREQ("", empty.GetFaceName().GetAnsiText());

  WFont longOne((longFace + ".Bold").c_str(), &dc.canvas);
  // LF_FACESIZE is 32 with the terminator, which leaves 31 characters. Bold after the long face is
  // still read.
  EXPECT_EQ(Text(longOne.GetFaceName()), std::string(31, 'F'));
  EXPECT_TRUE(longOne.GetBold());
  WFont hugeOne(hugeName.c_str(), &dc.canvas);
  EXPECT_EQ(Text(hugeOne.GetFaceName()), std::string(31, 'x'));
  EXPECT_TRUE(hugeOne.GetBold());
  EXPECT_EQ(hugeOne.GetPointSize(), 12);
  WFont many(manyAttributes.c_str(), &dc.canvas);
  EXPECT_TRUE(many.GetItalic());

  WFont weights("Arial.Weight=99999999999999999999");
  // A number too large for a LONG stops at the largest value and does not wrap around.
  EXPECT_EQ(weights.GetWeight(), 2147483647L);
  WFont charset("Arial.CharSet=-99999999999999");
  (void)charset.GetCharacterSet();

  // Documented failures: a null name, an empty string, a point size out of range.
  WFont font(WFSSystem);
  // The cast selects the text overload. The font held a stock font before, and the null name read
  // next shows that a failed Create leaves a null font and not the old one.
  EXPECT_FALSE(font.Create(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(font.GetName().GetNull());
  EXPECT_FALSE(font.Create(WString("")));
  EXPECT_FALSE(font.Create(WString()));
  EXPECT_FALSE(font.Create("99999999999999999999999.Arial"));
  EXPECT_FALSE(font.GetValid());
  // Point sizes go up to 32767: 40000 is refused, the limit itself is accepted.
  EXPECT_FALSE(font.SetName("40000.Arial"));
  EXPECT_TRUE(font.SetName("32767.Arial"));
  // The text is required, while each output may be null when the caller does not need it.
  EXPECT_FALSE(WFont::ParseName(nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(WFont::ParseName("Arial", nullptr, nullptr, nullptr, nullptr));
}

// ---- measurement and conversions -------------------------------------------------------

TEST(FontMeasure, AverageCharacterSizeAndDialogUnits) {
  Dpi96 dc;
  WFont font("10.Arial", &dc.canvas);
  WInt w = font.GetWidth(), h = font.GetHeight();
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  WTextMetrics metrics;
  // The same font is selected into the canvas so that the library's width and height can be
  // compared with direct measurements.
  dc.canvas.SetFont(font);
  metrics = dc.canvas.GetTextMetricsA();
  EXPECT_EQ(h, metrics.height);
  WRect letters;
  dc.canvas.CalculateTextRectangle(letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The string has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
  // halving rounds it. A width of 343 gives 13, then (13 + 1) / 2 = 7.
  EXPECT_EQ(w, (letters.width / 26 + 1) / 2);

  // A horizontal dialog unit is a quarter of the average width and a vertical one an eighth of the
  // height. Thus 4 and 8 units give one average character, and 400 units give 100 widths.
  EXPECT_EQ(font.HorizDUToPixel(4), w);
  EXPECT_EQ(font.VertDUToPixel(8), h);
  EXPECT_EQ(font.PixelToHorizDU(w), 4);
  EXPECT_EQ(font.PixelToVertDU(h), 8);
  EXPECT_EQ(font.HorizDUToPixel(400), 100 * w);

  WFont larger("20.Arial", &dc.canvas);
  EXPECT_GT(larger.GetHeight(), h);
  // The width may stay equal here; just the height has to grow.
  EXPECT_GE(larger.GetWidth(), w);
  WFont stock(WFSSystem);
  EXPECT_GT(stock.GetWidth(), 0);
  EXPECT_GT(stock.GetHeight(), 0);
  EXPECT_TRUE(stock.GetStock());  // measuring does not turn it into a record font
}

TEST(FontMeasure, RoundingAndPointConversions) {
  struct Case {
    double value;
    WLong rounded;
  };
  // Halves go towards the larger number, also below zero: 2.5 gives 3 but -2.5 gives -2. This
  // equals the floor of the value plus 0.5, so -2.51 becomes -2.01 and then -3.
  const Case cases[] = {{2.5, 3}, {2.49, 2}, {-2.5, -2}, {-2.51, -3}, {0.0, 0}, {7.0, 7}};
  for (const Case& c : cases) EXPECT_EQ(WFont::RoundToLong(c.value), c.rounded) << c.value;
  Dpi96 dc;
  // 10 * 96 / 72 = 13.33, rounded to 13 and made negative as a character height.
  EXPECT_EQ(WFont::PointsToHeight(10, dc.canvas.GetHandle()), -13);
  EXPECT_EQ(WFont::PointsToHeight(0, nullptr), 0);
  // The way back is 16 * 72 / 96 = 12. The sign of the height does not matter, and a null context
  // gives the same result here.
  EXPECT_EQ(WFont::HeightToPoints(-16, dc.canvas.GetHandle()), 12);
  EXPECT_EQ(WFont::HeightToPoints(16, nullptr), 12);
  // Starting at -1 shows that both outputs are set to 0, not left alone, when there is neither a
  // context nor a font.
  WInt width = -1, height = -1;
  WFont::CalcAverageCharSize(nullptr, nullptr, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}
