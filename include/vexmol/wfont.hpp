// Fonts: a stock font named by a number, or a shared, counted record holding a logical font,
// the system font made from it on demand and the textual name it was created from
// (for example "10.Arial.Bold.Italic"). Every change works on a private copy of the record.
#pragma once
#include "wcanvas.hpp"
#include "wstring.hpp"

enum WFStockFont {
  WFSNone = 0,
  WFSOEMFixed = 10,
  WFSAnsiFixed = 11,
  WFSAnsi = 12,
  WFSSystem = 13,
  WFSDeviceDefault = 14,
  WFSDefaultPalette = 15,
  WFSSystemFixed = 16,
  WFSDefaultGUI = 17
};

enum WFBoldType {
  WFBDontCare = 0,
  WFBThin = 100,
  WFBExtraLight = 200,
  WFBLight = 300,
  WFBNormal = 400,
  WFBMedium = 500,
  WFBSemiBold = 600,
  WFBBold = 700,
  WFBExtraBold = 800,
  WFBHeavy = 900
};

enum WFCharSetType {
  WFCSAnsi = 0,
  WFCSDefault = 1,
  WFCSSymbol = 2,
  WFCSShiftJIS = 128,
  WFCSHangeul = 129,
  WFCSGB2312 = 134,
  WFCSChineseBig5 = 136,
  WFCSGreek = 161,
  WFCSTurkish = 162,
  WFCSHebrew = 177,
  WFCSArabic = 178,
  WFCSBaltic = 186,
  WFCSRussian = 204,
  WFCSThai = 222,
  WFCSEastEurope = 238,
  WFCSOEM = 255
};

enum WFOutPrecType {
  WFOPDefault = 0,
  WFOPString = 1,
  WFOPCharacter = 2,
  WFOPStroke = 3,
  WFOPTrueType = 4,
  WFOPDevice = 5,
  WFOPRaster = 6,
  WFOPTrueTypeOnly = 7,
  WFOPOutline = 8
};

enum WFClipPrecType { WFCPDefault = 0, WFCPCharacter = 1, WFCPStroke = 2 };

enum WFQualityType { WFQDefault = 0, WFQDraft = 1, WFQProof = 2 };

enum WFPitchType { WFPDefault = 0, WFPFixed = 1, WFPVariable = 2 };

enum WFFamilyType {
  WFFDontCare = 0x00,
  WFFRoman = 0x10,
  WFFSwiss = 0x20,
  WFFModern = 0x30,
  WFFScript = 0x40,
  WFFDecorative = 0x50
};

// The counted record shared by font copies; allocated through the library allocator.
class VXM_API WFontReference {
 public:
  WFontReference();
  WFontReference(const LOGFONTA* logFont, WInt pointSize, const WInfoCanvas* canvas,
                 WFontHandle handle, WBool autoDestroy);
  ~WFontReference();

  // A new record (count 0) with the same logical font, point size and canvas; no handle,
  // no name. Null when it cannot be allocated.
  WFontReference* CopyFontReference() const;
  // The system font, made from the logical font when there is none or a change is pending.
  WFontHandle GetHandle();
  WString GetFaceName() const;
  // The textual name given at creation, or one written from the logical font.
  WString GetName(WBool full) const;
  WInt GetWidth();
  WInt GetHeight();

  WLong count;
  LOGFONTA logicalFont;
  WFontHandle handle;
  WBool ownsHandle;
  WBool needsRecreation;
  WString textualName;
  WInt pointSize;
  WInfoCanvas canvas;
  WInt averageWidth;
  WInt characterHeight;

 private:
  friend class WFont;
  WFontReference(const WFontReference&) = delete;
  WFontReference& operator=(const WFontReference&) = delete;
  void Measure();
  // Allocation through the library allocator, and destruction with free.
  static WFontReference* New(const LOGFONTA* logFont, WInt pointSize, const WInfoCanvas* canvas,
                             WFontHandle handle, WBool autoDestroy);
  static void Delete(WFontReference* record);
};

class VXM_API WFont : public WObject {
  W_CLASS_IDENTITY(WFont)
 public:
  WFont(WFStockFont stock = WFSNone);
  WFont(const char* name, const WInfoCanvas* canvas = nullptr);
  WFont(const WString& name, const WInfoCanvas* canvas = nullptr);
  WFont(const WFont& other);
  WFont(WFontHandle handle, WBool autoDestroy);
  WFont(const LOGFONTA* logFont, WInt pointSize = 0, const WInfoCanvas* canvas = nullptr);
  WFont(const WString& face, WInt pointSize, const WInfoCanvas* canvas = nullptr, WInt height = 0,
        WInt width = 0, WInt escapement = 0, WInt orientation = 0, WFBoldType weight = WFBNormal,
        WBool italic = false, WBool underline = false, WBool strikeOut = false,
        WFCharSetType charSet = WFCSDefault, WFOutPrecType outPrecision = WFOPDefault,
        WFClipPrecType clipPrecision = WFCPDefault, WFQualityType quality = WFQDefault,
        WFPitchType pitch = WFPDefault, WFFamilyType family = WFFDontCare);
  virtual ~WFont();
  WFont& operator=(const WFont& other);

  WBool Create(WFStockFont stock);
  WBool Create(const WFont& other);
  WBool Create(WFontHandle handle, WBool autoDestroy);
  WBool Create(const LOGFONTA* logFont, WInt pointSize, const WInfoCanvas* canvas);
  WBool Create(const char* name, const WInfoCanvas* canvas = nullptr);
  WBool Create(const WString& name, const WInfoCanvas* canvas = nullptr);
  WBool Create(const WString& face, WInt pointSize, const WInfoCanvas* canvas, WInt height,
               WInt width, WInt escapement, WInt orientation, WFBoldType weight, WBool italic,
               WBool underline, WBool strikeOut, WFCharSetType charSet, WFOutPrecType outPrecision,
               WFClipPrecType clipPrecision, WFQualityType quality, WFPitchType pitch,
               WFFamilyType family);
  WBool SetName(const char* name);

  WBool Clear();
  WFontHandle GetHandle(WBool systemIfNull = true) const;
  WBool GetValid() const;
  WBool GetStock() const;
  WString GetFaceName() const;
  WBool SetFaceName(const WString& face);
  WString GetName(WBool full = true) const;
  WBool CopyToLogicalFont(LOGFONTA* out) const;

  WBool PrepareForRead() const;
  WBool PrepareForUpdate() const;

  WBool GetBold() const;
  WLong GetWeight() const;
  WBool GetItalic() const;
  WBool GetUnderline() const;
  WBool GetStrikeOut() const;
  WFCharSetType GetCharacterSet() const;
  WFOutPrecType GetOutputPrecision() const;
  WFClipPrecType GetClipPrecision() const;
  WFQualityType GetQuality() const;
  WFFamilyType GetFamily() const;
  WFPitchType GetPitch() const;
  WInt GetPointSize() const;

  WBool SetBold(WBool bold);
  WBool SetWeight(WLong weight);
  WBool SetItalic(WBool italic);
  WBool SetUnderline(WBool underline);
  WBool SetStrikeOut(WBool strikeOut);
  WBool SetCharacterSet(WFCharSetType charSet);
  WBool SetOutputPrecision(WFOutPrecType precision);
  WBool SetClipPrecision(WFClipPrecType precision);
  WBool SetQuality(WFQualityType quality);
  WBool SetFamily(WFFamilyType family);
  WBool SetPitch(WFPitchType pitch);
  WBool SetPointSize(WInt points);

  // Average character width and character height.
  WInt GetWidth() const;
  WInt GetHeight() const;

  // Dialog units and pixels by the font's average character size.
  WLong HorizDUToPixel(WLong units) const;
  WLong VertDUToPixel(WLong units) const;
  WLong PixelToHorizDU(WLong pixels) const;
  WLong PixelToVertDU(WLong pixels) const;

  static const WFont& GetNullFont();
  static const WFont& GetSystemFont();
  static const WFont& GetDefaultGUIFont();

  static WBool IsValidHandle(WFontHandle handle, WBool nullIsValid);
  static WBool LogFontFromHandle(WFontHandle handle, LOGFONTA* logFont);
  // Points to a logical height and back, with the context's vertical resolution (the
  // desktop's without a context).
  static WInt PointsToHeight(WInt points, WDeviceHandle context);
  static WInt HeightToPoints(WInt height, WDeviceHandle context);
  static void CalcAverageCharSize(WFontHandle font, WDeviceHandle context, WInt* width,
                                  WInt* height);
  static WLong RoundToLong(double value);
  // Reads the textual form into a logical font, or names a stock font. False for a null
  // name, a point size out of range, or when no working copy can be had.
  static WBool ParseName(const char* name, LOGFONTA* logFont, WFStockFont* stock, WInt* pointSize,
                         WDeviceHandle context);

 private:
  friend class WCanvasReference;
  WFStockFont _stock;
  WFontReference* _reference;

  void Hold(WFontReference* record);
  LOGFONTA* ReadLogFont() const;
};
