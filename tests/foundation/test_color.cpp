/*
 * Checks WColor against two tables: named colours with a fixed RGB, and system colours whose RGB
 * must equal what GetSysColor reports. Further tests cover which colour values are accepted, how
 * setting one component turns a colour into an explicit RGB, and the class identity. The last test
 * changes a real system colour and restores it, to show that existing WColor objects follow the
 * change.
 */
#include <gtest/gtest.h>
#include <vexmol/wcolor.hpp>

namespace {

struct Named {
  WColorValue value;
  COLORREF rgb;
};
const Named kNamed[] = {
    {WColorRed, RGB(255, 0, 0)},         {WColorGreen, RGB(0, 255, 0)},
    {WColorBlue, RGB(0, 0, 255)},        {WColorDarkRed, RGB(128, 0, 0)},
    {WColorDarkGreen, RGB(0, 128, 0)},   {WColorDarkBlue, RGB(0, 0, 128)},
    {WColorBlack, RGB(0, 0, 0)},         {WColorWhite, RGB(255, 255, 255)},
    {WColorGray, RGB(128, 128, 128)},    {WColorLightGray, RGB(192, 192, 192)},
    {WColorMagenta, RGB(255, 0, 255)},   {WColorDarkMagenta, RGB(128, 0, 128)},
    {WColorYellow, RGB(255, 255, 0)},    {WColorDarkYellow, RGB(128, 128, 0)},
    {WColorCyan, RGB(0, 255, 255)},      {WColorDarkCyan, RGB(0, 128, 128)},
};

struct System {
  WColorValue value;
  int index;
};
// Two indices appear twice: COLOR_WINDOW serves WColorWindow and WColorControlWindow, and
// COLOR_BTNFACE serves WColorButtonFace and WColorFormBackground. An index therefore does not
// identify a single colour value.
const System kSystem[] = {
    {WColorMenu, COLOR_MENU},
    {WColorMenuText, COLOR_MENUTEXT},
    {WColorWindow, COLOR_WINDOW},
    {WColorWindowText, COLOR_WINDOWTEXT},
    {WColorWindowFrame, COLOR_WINDOWFRAME},
    {WColorButtonHighlight, COLOR_BTNHIGHLIGHT},
    {WColorButtonFace, COLOR_BTNFACE},
    {WColorButtonShadow, COLOR_BTNSHADOW},
    {WColorControlWindow, COLOR_WINDOW},
    {WColorFormBackground, COLOR_BTNFACE},
    {WColorDesktop, COLOR_BACKGROUND},
    {WColorScrollBar, COLOR_SCROLLBAR},
    {WColorGrayText, COLOR_GRAYTEXT},
    {WColorActiveBorder, COLOR_ACTIVEBORDER},
    {WColorInactiveBorder, COLOR_INACTIVEBORDER},
    {WColorAppWorkspace, COLOR_APPWORKSPACE},
    {WColorActiveCaption, COLOR_ACTIVECAPTION},
    {WColorInactiveCaption, COLOR_INACTIVECAPTION},
    {WColorCaptionText, COLOR_CAPTIONTEXT},
    {WColorInactiveCaptionText, COLOR_INACTIVECAPTIONTEXT},
    {WColorHighlight, COLOR_HIGHLIGHT},
    {WColorHighlightText, COLOR_HIGHLIGHTTEXT},
    {WColorInfoText, COLOR_INFOTEXT},
    {WColorInfoBackground, COLOR_INFOBK},
    {WColorDarkShadow3D, COLOR_3DDKSHADOW},
    {WColorLight3D, COLOR_3DLIGHT},
};

}  // namespace

TEST(Color, NamedColorsAreFixedRGB) {
  // Pins the table size, so a row added or dropped must be acknowledged here. These 16 rows and
  // the 26 system rows make 42, the highest value the range test below accepts.
  ASSERT_EQ(sizeof(kNamed) / sizeof(kNamed[0]), 16u);
  for (const Named& n : kNamed) {
    SCOPED_TRACE(n.value);
    WColor c(n.value);
    EXPECT_EQ(c.GetColorValue(), n.value);
    EXPECT_EQ(c.GetRGB(), n.rgb);
    EXPECT_EQ(c.GetRed(), GetRValue(n.rgb));
    EXPECT_EQ(c.GetGreen(), GetGValue(n.rgb));
    EXPECT_EQ(c.GetBlue(), GetBValue(n.rgb));
  }
}

TEST(Color, SystemColorsReadTheSystem) {
  ASSERT_EQ(sizeof(kSystem) / sizeof(kSystem[0]), 26u);
  for (const System& s : kSystem) {
    SCOPED_TRACE(s.value);
    WColor c(s.value);
    EXPECT_EQ(c.GetColorValue(), s.value);
    EXPECT_EQ(c.GetRGB(), GetSysColor(s.index));
  }
}

TEST(Color, ValuesOutsideTheTableStoreDefault) {
  struct Case {
    WColorValue given, stored;
  } cases[] = {{0, 0}, {-1, 0}, {-2, -2}, {-3, 0}, {43, 0}, {42, 42}, {1, 1}, {1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    WColor byConstructor(c.given);
    EXPECT_EQ(byConstructor.GetColorValue(), c.stored);
    // Starts from red rather than a default object, so a stored 0 proves that the setter replaced
    // the old value instead of ignoring the call.
    WColor bySetter(WColorRed);
    // The setter reports success even for a value it replaces: 43 returns true and stores 0.
    EXPECT_TRUE(bySetter.SetColorValue(c.given));
    EXPECT_EQ(bySetter.GetColorValue(), c.stored);
  }
  // Both no-colour values read white.
  EXPECT_EQ(WColor().GetRGB(), 0xFFFFFFu);
  EXPECT_EQ(WColor().GetColorValue(), WColorDefault);
  EXPECT_EQ(WColor(WColorNone).GetRGB(), 0xFFFFFFu);
}

TEST(Color, ExplicitRGBAndComponents) {
  WColor c(0x12, 0x34, 0x56);
  EXPECT_EQ(c.GetColorValue(), WColorRGB);
  EXPECT_EQ(c.GetRGB(), RGB(0x12, 0x34, 0x56));

  // All 32 bits are kept; the red byte is the low byte.
  WColor top;
  EXPECT_TRUE(top.SetRGB(0xFF123456UL));
  EXPECT_EQ(top.GetRGB(), 0xFF123456UL);
  EXPECT_EQ(top.GetRed(), 0x56);

  // A component setter turns a named colour into an explicit one.
  WColor white(WColorWhite);
  EXPECT_TRUE(white.SetGreen(0));
  EXPECT_EQ(white.GetColorValue(), WColorRGB);
  // White is 0xFFFFFF and green is the middle byte, so clearing it leaves 0xFF00FF.
  EXPECT_EQ(white.GetRGB(), 0xFF00FFu);
  WColor red(WColorRed);
  red.SetBlue(0x80);
  EXPECT_EQ(red.GetRGB(), RGB(255, 0, 0x80));
  // The colour is already explicit here, so this shows that a second setter keeps the blue 0x80
  // written by the first.
  red.SetRed(1);
  EXPECT_EQ(red.GetRGB(), RGB(1, 0, 0x80));

  // A system colour keeps the system's RGB of that moment.
  WColor face(WColorButtonFace);
  COLORREF now = GetSysColor(COLOR_BTNFACE);
  // Writes back the red the colour already has, so the RGB must stay equal to the system's while
  // the colour value becomes WColorRGB.
  face.SetRed(GetRValue(now));
  EXPECT_EQ(face.GetColorValue(), WColorRGB);
  EXPECT_EQ(face.GetRGB(), now);

  // SetColorValue leaves the stored RGB alone; -1 cannot be set that way.
  WColor back(c);
  EXPECT_EQ(back.GetRGB(), c.GetRGB());
  back.SetColorValue(WColorRGB);
  EXPECT_EQ(back.GetColorValue(), WColorDefault);
  WColor assigned;
  assigned = c;
  EXPECT_EQ(assigned.GetRGB(), c.GetRGB());
}

TEST(Color, ClassIdentity) {
  WColor c;
  EXPECT_STREQ(c.GetClassNameA(), "WColor");
  EXPECT_TRUE(c.IsInstanceOf("WColor"));
  EXPECT_TRUE(c.IsDerivedFrom("WObject"));
  EXPECT_EQ(c.GetClassID(), WColor::ClassID());
}

// Changes a desktop-wide colour, so it runs alone; the old colour is put back.
TEST(ColorSerial, SystemColorFollowsAChangeWithoutReset) {
  // Both objects exist before the change, so an RGB remembered at construction would show up as a
  // stale result.
  WColor window(WColorWindow);
  WColor control(WColorControlWindow);
  COLORREF before = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(window.GetRGB(), before);
  // The new colour must differ from the current one, or the test would pass without any change.
  COLORREF changed = before == RGB(1, 2, 3) ? RGB(4, 5, 6) : RGB(1, 2, 3);
  int index = COLOR_WINDOW;
  ASSERT_TRUE(SetSysColors(1, &index, &changed));
  COLORREF seen = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(window.GetRGB(), seen);
  EXPECT_EQ(control.GetRGB(), seen);
  // Restores the desktop before checking that the change took effect; the expectations above do
  // not end the test on failure, so this line is still reached.
  SetSysColors(1, &index, &before);
  EXPECT_EQ(seen, changed);
  EXPECT_EQ(window.GetRGB(), before);
}
