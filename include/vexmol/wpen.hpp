// Pens: a colour, a width and a line style, or the system's stock white, black and null pens.
#pragma once
#include "wgraphic.hpp"

class WColor;
class WPenReference;

// Index into the table of the system's pen styles.
enum WPStyle { WPSSolid = 0, WPSDash = 1, WPSDot = 2, WPSDashDot = 3, WPSDashDotDot = 4 };

// The system's stock-object numbers of the stock pens.
enum WPStockPen { WPSPWhite = 6, WPSPBlack = 7, WPSPNull = 8 };

class VXM_API WPen : public WObject {
  W_CLASS_IDENTITY(WPen)
 public:
  WPen();
  WPen(const WPen& other);
  WPen(WPStockPen stock);
  WPen(const WColor& color, int width, WPStyle style);
  WPen(WPenHandle handle, bool autoDestroy);
  virtual ~WPen();
  // Shares the other's pen, as Create(other) does.
  WPen& operator=(const WPen& other);

  // A new pen; a width of 0 draws one pixel wide. A style outside the table makes no pen.
  WBool Create(const WColor& color, WInt width, WPStyle style);
  WBool Create(WPStockPen stock);
  WBool Create(const WPen& other);
  WBool Create(WPenHandle handle, WBool autoDestroy);
  void Clear();

  WPenHandle GetHandle() const;

  static const WPen& GetNullPen();
  static const WPen& GetInvisiblePen();
  static const WPen& GetBlackPen();
  static const WPen& GetWhitePen();

  static WBool IsValidHandle(WPenHandle handle, WBool answerForNull);

 private:
  WPenReference* _reference;
};
