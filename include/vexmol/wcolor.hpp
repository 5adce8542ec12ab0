// Colours: named colours, system colours read at every use, explicit RGB values, and the two
// values that select no colour.
#pragma once
#include "wobject.hpp"

typedef unsigned char WUChar;
typedef long WColorValue;
// A system colour reference, 0x00BBGGRR.
typedef COLORREF WRGBValue;

enum : WColorValue {
  WColorNone = -2,
  WColorRGB = -1,
  WColorDefault = 0,
  WColorRed = 1,
  WColorGreen,
  WColorBlue,
  WColorDarkRed,
  WColorDarkGreen,
  WColorDarkBlue,
  WColorBlack,
  WColorWhite,
  WColorGray,
  WColorLightGray,
  WColorMagenta,
  WColorDarkMagenta,
  WColorYellow,
  WColorDarkYellow,
  WColorCyan,
  WColorDarkCyan,
  WColorMenu,  // 17: the first system colour
  WColorMenuText,
  WColorWindow,
  WColorWindowText,
  WColorWindowFrame,
  WColorButtonHighlight,
  WColorButtonFace,
  WColorButtonShadow,
  WColorControlWindow,
  WColorFormBackground,
  WColorDesktop,
  WColorScrollBar,
  WColorGrayText,
  WColorActiveBorder,
  WColorInactiveBorder,
  WColorAppWorkspace,
  WColorActiveCaption,
  WColorInactiveCaption,
  WColorCaptionText,
  WColorInactiveCaptionText,
  WColorHighlight,
  WColorHighlightText,
  WColorInfoText,
  WColorInfoBackground,
  WColorDarkShadow3D,
  WColorLight3D  // 42
};

class VXM_API WColor : public WObject {
  W_CLASS_IDENTITY(WColor)
 public:
  WColor();
  WColor(WColorValue value);
  WColor(const WColor& other);
  WColor(WUChar red, WUChar green, WUChar blue);
  WColor& operator=(const WColor& other) {
    _value = other._value;
    _rgb = other._rgb;
    return *this;
  }

  // Values outside 1 to 42, 0 and -2 (-1 included) store 0.
  WBool SetColorValue(WColorValue value);
  WColorValue GetColorValue() const { return _value; }
  WBool SetRGB(WRGBValue rgb);
  WBool SetRGB(WUChar red, WUChar green, WUChar blue);
  // System colours are read anew at every call; 0 and -2 read as white.
  WRGBValue GetRGB() const;
  WUChar GetRed() const;
  WUChar GetGreen() const;
  WUChar GetBlue() const;
  // Each makes the colour explicit, keeping the other two bytes of the current RGB.
  WBool SetRed(WUChar red);
  WBool SetGreen(WUChar green);
  WBool SetBlue(WUChar blue);

  // Nothing to discard: system colours are never cached.
  static void ResetSystemColors();

 private:
  WColorValue _value;
  WRGBValue _rgb;
};
