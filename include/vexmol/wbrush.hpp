// Brushes: stock brushes, solid and hatched brushes of a colour, pattern brushes of a bitmap.
// Brushes of named and system colours are lent by one process-wide cache.
#pragma once
#include "wgraphic.hpp"

class WColor;
class WBrushReference;

// The system's stock-object numbers of the stock brushes.
enum WBStockBrush {
  WBSWhite = 0,
  WBSLightGray = 1,
  WBSGray = 2,
  WBSDarkGray = 3,
  WBSBlack = 4,
  WBSNull = 5
};

// A negative value asks for a solid brush; 0 or more is the system's hatch style.
typedef WLong WBrushPattern;
enum : WBrushPattern {
  WBPSolid = -1,
  WBPHorizontal = 0,
  WBPVertical = 1,
  WBPForwardDiagonal = 2,
  WBPBackwardDiagonal = 3,
  WBPCross = 4,
  WBPDiagonalCross = 5
};

class VXM_API WBrush : public WObject {
  W_CLASS_IDENTITY(WBrush)
 public:
  WBrush();
  WBrush(const WBrush& other);
  WBrush(WBStockBrush stock);
  WBrush(const WColor& color, WBrushPattern pattern);
  WBrush(const WBitmap& bitmap);
  WBrush(WBrushHandle handle, WBool autoDestroy);
  virtual ~WBrush();
  // Shares the other's brush, as Create(other) does.
  WBrush& operator=(const WBrush& other);

  WBool Create(WBStockBrush stock);
  WBool Create(WBrushHandle handle, WBool autoDestroy);
  WBool Create(const WBrush& other);
  WBool Create(const WBitmap& bitmap);
  WBool Create(const WColor& color, WBrushPattern pattern);
  WBool Clear();

  WBrushHandle GetHandle() const;

  // Discards the cached brushes of named and system colours (not the four stock entries), so
  // the next request makes them from the current colours. Brushes still held stay valid.
  static void ResetSystemBrushes();

  static const WBrush& GetNullBrush();
  static const WBrush& GetWhiteBrush();
  static const WBrush& GetBlackBrush();
  static const WBrush& GetInvisibleBrush();

  static WBool IsValidHandle(WBrushHandle handle, WBool answerForNull);

 private:
  WBrushReference* _reference;
};
