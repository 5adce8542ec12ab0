// Drawing operations, checked by the pixels they leave in a memory canvas.
#include <gtest/gtest.h>
#include <string.h>

#include <vexmol/wbitmap.hpp>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wfont.hpp>
#include <vexmol/wicon.hpp>
#include <vexmol/wpen.hpp>
#include <vexmol/wregion.hpp>

#include "test_canvas_support.hpp"

using namespace vxgfx;

namespace {

// Has the signature Count expects, so it can be passed by name; the position arguments are unused.
bool IsWhite(int, int, COLORREF c) { return c == kWhite; }

// Whether every pixel of the canvas has the colour the predicate gives for its position.
::testing::AssertionResult Matches(const MemoryCanvas& m,
                                   const std::function<COLORREF(int, int)>& expected) {
  // Scans row by row from the top and stops at the first wrong pixel, so the message names that
  // one alone. RawPixel reads the DIB's memory directly and nothing here flushes, so callers call
  // GdiFlush first; otherwise batched drawing could be read too early. The printed values are
  // COLORREFs with red in the low byte, so pure red appears as 0xff.
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x)
      if (m.RawPixel(x, y) != expected(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is 0x" << std::hex << m.RawPixel(x, y)
               << ", expected 0x" << expected(x, y);
  return ::testing::AssertionSuccess();
}

// Takes corner coordinates, not a size, and x1 and y1 are exclusive. The area of Rect(10, 5, 20,
// 15) is therefore asked for as 10, 5, 30, 20.
bool Inside(int x, int y, int x0, int y0, int x1, int y1) {
  return x >= x0 && x < x1 && y >= y0 && y < y1;
}

}  // namespace

// ---- lines -----------------------------------------------------------------------------

TEST(DrawLines, LineFromToCoversTheStartAndStopsBeforeTheEnd) {
  // GDI lines leave out their end point: from (2, 5) to (12, 5) the black pixels are x = 2 to 11,
  // which is why the expected pattern uses x < 12.
  MemoryCanvas m(20, 10);
  ASSERT_TRUE(m.canvas.DrawLine(Pt(2, 5), Pt(12, 5)));
  ::GdiFlush();
  EXPECT_TRUE(
      Matches(m, [](int x, int y) { return y == 5 && x >= 2 && x < 12 ? kBlack : kWhite; }));
  // The position moves to the end point although that pixel was not drawn. The next call depends
  // on this, as it gives just an end point.
  EXPECT_EQ(m.canvas.GetDrawPosition().x, 12);
  // From the current position on: a vertical line down from (12, 5).
  ASSERT_TRUE(m.canvas.DrawLine(Pt(12, 9)));
  // This pixel was still white after the first line. It turns black now because a line covers its
  // own start, while the new end (12, 9) stays white.
  EXPECT_EQ(m.Pixel(12, 5), kBlack);
  EXPECT_EQ(m.Pixel(12, 8), kBlack);
  EXPECT_EQ(m.Pixel(12, 9), kWhite);
}

TEST(DrawLines, PolylineFromTheCurrentPositionOrNot) {
  // The two points make a vertical stroke at x = 10 from y = 1 to 8. With the flag set, a stroke
  // from (1, 1) to (10, 1) comes before it, and (5, 1) lies on that stroke. (10, 4) is on the
  // vertical part and is black either way.
  WPoint corner[] = {Pt(10, 1), Pt(10, 8)};
  for (bool fromCurrent : {false, true}) {
    SCOPED_TRACE(fromCurrent);
    // A new canvas for each pass, so black pixels and the draw position of one pass cannot reach
    // the next.
    MemoryCanvas m(12, 10);
    m.canvas.SetDrawPosition(Pt(1, 1));
    ASSERT_TRUE(m.canvas.DrawLines(corner, 2, fromCurrent));
    EXPECT_EQ(m.Pixel(10, 4), kBlack);
    // Only the line from the current position reaches (5, 1).
    EXPECT_EQ(m.Pixel(5, 1), fromCurrent ? kBlack : kWhite);
  }
}

TEST(DrawLines, PenColourWidthAndMixMode) {
  MemoryCanvas m(20, 20);
  // A width of 3 is centred on the line, so y = 10 colours rows 9, 10 and 11. Row 13 is checked
  // instead of 12 to keep a row of distance from the edge.
  WPen pen(Rgb(kRed), 3, WPSSolid);
  ASSERT_TRUE(m.canvas.SetPen(pen));
  m.canvas.DrawLine(Pt(2, 10), Pt(18, 10));
  EXPECT_EQ(m.Pixel(10, 9), kRed);
  EXPECT_EQ(m.Pixel(10, 10), kRed);
  EXPECT_EQ(m.Pixel(10, 11), kRed);
  EXPECT_EQ(m.Pixel(10, 13), kWhite);

  // This mode inverts the destination and ignores the pen's colour. The vertical line crosses
  // white at (10, 5), which turns black, and the red line at (10, 10), where (255, 0, 0) becomes
  // (0, 255, 255). The red line has to be drawn first for the second check to mean anything.
  ASSERT_TRUE(m.canvas.SetForeMixMode(WFMMNot));
  EXPECT_EQ(m.canvas.GetForeMixMode(), WFMMNot);
  m.canvas.DrawLine(Pt(10, 2), Pt(10, 18));  // inverts what is under the pen
  EXPECT_EQ(m.Pixel(10, 5), kBlack);
  EXPECT_EQ(m.Pixel(10, 10), RGB(0, 255, 255));
}

TEST(DrawLines, BezierArcsPieAndChord) {
  MemoryCanvas m(40, 40);
  // The first and last points are the ends, the middle two are control points. Halfway along, y is
  // (20 + 3 * 2 + 3 * 2 + 20) / 8 = 6.5, well inside the top 12 rows. A Bezier curve stays within
  // the hull of its points, here y = 2 to 20, so the rows from 21 down must remain white.
  WPoint curve[] = {Pt(2, 20), Pt(10, 2), Pt(30, 2), Pt(38, 20)};
  ASSERT_TRUE(m.canvas.DrawBezierCurves(curve, 4));
  EXPECT_EQ(m.Pixel(2, 20), kBlack);
  // The band has 480 pixels; fewer white ones than that means the curve touched it.
  EXPECT_LT(m.Count(IsWhite, 0, 0, 40, 12), 40 * 12);  // the curve rises into the top band
  EXPECT_EQ(m.Count([](int, int, COLORREF c) { return c != kWhite; }, 0, 21, 40, 40), 0);

  // The box has its centre at (20, 20), and the two points give the directions of the start and
  // end radii. (28, 12) lies 8 right of and 8 above the centre, inside the upper right quarter;
  // (12, 28) is its mirror image in the lower left one.
  MemoryCanvas pie(40, 40);
  WBrush red(Rgb(kRed), WBPSolid);
  pie.canvas.SetBrush(red);
  // The quarter from 3 o'clock to 12 o'clock (counter-clockwise).
  ASSERT_TRUE(pie.canvas.DrawPie(Rect(0, 0, 40, 40), Pt(40, 20), Pt(20, 0)));
  EXPECT_EQ(pie.Pixel(28, 12), kRed);
  EXPECT_EQ(pie.Pixel(12, 28), kWhite);

  // Same box and points as the pie, but closed by a straight line from (40, 20) to (20, 0), where
  // x - y = 20. For (33, 8) the difference is 25, beyond the line, and it is about 17.7 from the
  // centre, still inside the circle of radius 20. For (24, 16) it is 8, so this pixel stays white
  // although a pie would fill it.
  MemoryCanvas chord(40, 40);
  chord.canvas.SetBrush(red);
  ASSERT_TRUE(chord.canvas.DrawChord(Rect(0, 0, 40, 40), Pt(40, 20), Pt(20, 0)));
  EXPECT_EQ(chord.Pixel(33, 8), kRed);     // between the chord and the arc
  EXPECT_EQ(chord.Pixel(24, 16), kWhite);  // between the chord and the centre

  MemoryCanvas arc(40, 40);
  ASSERT_TRUE(arc.canvas.DrawArc(Rect(0, 0, 40, 40), Pt(40, 20), Pt(20, 0)));
  // The quarter arc starts at x = 20 and runs right. Columns 0 to 17 must be empty, which leaves
  // two columns for rounding and the pen. The next check makes sure that something was drawn at
  // all.
  EXPECT_EQ(arc.Count([](int, int, COLORREF c) { return c != kWhite; }, 0, 0, 18, 40), 0);
  EXPECT_GT(arc.CountNot(kWhite), 0);
  // Set after the arc has been drawn, so this checks the value read back and not its effect on
  // drawing.
  ASSERT_TRUE(arc.canvas.SetArcDirection(WADClockwise));
  EXPECT_EQ(arc.canvas.GetArcDirection(), WADClockwise);
}

// ---- closed shapes ---------------------------------------------------------------------

TEST(DrawShapes, RectangleFilledAndOutline) {
  for (bool filled : {true, false}) {
    SCOPED_TRACE(filled);
    // A canvas for each pass, since the outline-only pass expects a white interior that the filled
    // pass would have left red.
    MemoryCanvas m(40, 30);
    WBrush red(Rgb(kRed), WBPSolid);
    m.canvas.SetBrush(red);
    ASSERT_TRUE(m.canvas.DrawRectangle(Rect(10, 5, 20, 15), filled));
    ::GdiFlush();
    // The box covers x = 10 to 29 and y = 5 to 19, as GDI leaves out the right and bottom edges.
    // The outline belongs to the box, so its four sides are tested before the interior: (29, 19)
    // is black and (28, 18) has the fill colour.
    EXPECT_TRUE(Matches(m, [filled](int x, int y) {
      if (!Inside(x, y, 10, 5, 30, 20)) return kWhite;
      if (x == 10 || x == 29 || y == 5 || y == 19) return kBlack;
      return filled ? kRed : kWhite;
    }));
    // The outline-only form leaves the canvas's own brush selected.
    EXPECT_EQ(::GetCurrentObject(m.canvas.GetHandle(), OBJ_BRUSH), red.GetHandle());
  }
}

TEST(DrawShapes, EllipseAndRoundRectangleStayInsideTheirBox) {
  // The ellipse is a circle of radius 15 around (20, 20). The point (6, 6) is 14 away in both
  // directions, about 19.8 in all, so it lies outside the curve but within the box.
  MemoryCanvas m(40, 40);
  WBrush red(Rgb(kRed), WBPSolid);
  m.canvas.SetBrush(red);
  ASSERT_TRUE(m.canvas.DrawEllipse(Rect(5, 5, 30, 30)));
  EXPECT_EQ(m.Pixel(20, 20), kRed);
  EXPECT_EQ(m.Pixel(6, 6), kWhite);  // outside the curve, inside the box
  // Collects coloured pixels outside the box alone; the box of size 30 at 5 ends before 35.
  EXPECT_EQ(
      m.Count([](int x, int y, COLORREF c) { return c != kWhite && !Inside(x, y, 5, 5, 35, 35); }),
      0);

  MemoryCanvas hollow(40, 40);
  // Drawn without filling, so the middle stays white. (20, 5) is halfway along the top edge, where
  // it is straight and black, while the box's own corner (5, 5) is cut away by the rounding.
  ASSERT_TRUE(hollow.canvas.DrawRoundRectangle(Rect(5, 5, 30, 30), 10, 10, false));
  EXPECT_EQ(hollow.Pixel(20, 20), kWhite);
  EXPECT_EQ(hollow.Pixel(20, 5), kBlack);
  EXPECT_EQ(hollow.Pixel(5, 5), kWhite);  // the corner is rounded off
}

TEST(DrawShapes, PolygonsAndTheFillMode) {
  MemoryCanvas tri(30, 30);
  WBrush red(Rgb(kRed), WBPSolid);
  tri.canvas.SetBrush(red);
  // The slanted side runs along x + y = 30. (8, 8) gives 16 and is inside, (25, 25) gives 50 and
  // is outside.
  WPoint triangle[] = {Pt(2, 2), Pt(28, 2), Pt(2, 28)};
  ASSERT_TRUE(tri.canvas.DrawPolygon(triangle, 3));
  EXPECT_EQ(tri.Pixel(8, 8), kRed);
  EXPECT_EQ(tri.Pixel(25, 25), kWhite);

  // Two nested squares drawn the same way round: winding fills the inner one, alternate not.
  WPoint squares[] = {Pt(2, 2),   Pt(38, 2),  Pt(38, 38), Pt(2, 38),
                      Pt(12, 12), Pt(28, 12), Pt(28, 28), Pt(12, 28)};
  // One entry per polygon, consuming the flat point array in order: points 0 to 3 are the outer
  // square, 4 to 7 the inner one. The sum of the counts must not exceed the points supplied.
  WInt counts[] = {4, 4};
  // From (20, 20) a ray crosses two edges on its way out. Two is even, so ALTERNATE leaves the
  // centre empty; both edges run the same way round, so the winding number is 2, not zero, and
  // WINDING fills it. At (5, 5) just the outer square counts and both modes fill. Reversing one
  // square would bring the winding number to 0 and spoil the comparison.
  for (WPolygonFillMode mode : {ALTERNATE, WINDING}) {
    SCOPED_TRACE(mode);
    MemoryCanvas m(40, 40);
    // Without an outline the colours come from the brush alone.
    WPen none(WPSPNull);
    m.canvas.SetPen(none);
    m.canvas.SetBrush(red);
    ASSERT_TRUE(m.canvas.SetPolygonFillMode(mode));
    ASSERT_TRUE(m.canvas.DrawPolygons(squares, counts, 2));
    EXPECT_EQ(m.Pixel(5, 5), kRed);
    EXPECT_EQ(m.Pixel(20, 20), mode == WINDING ? kRed : kWhite);
  }
}

// ---- areas -----------------------------------------------------------------------------

TEST(DrawAreas, FillFrameAndInvertRectangles) {
  // The two shapes do not touch: the fill covers x and y from 5 to 14, the frame x = 2 to 9 and y
  // = 20 to 25. The frame is one pixel thick, so its hollow part is x = 3 to 8 and y = 21 to 24.
  MemoryCanvas m(30, 30);
  WBrush red(Rgb(kRed), WBPSolid), blue(Rgb(kBlue), WBPSolid);
  ASSERT_TRUE(m.canvas.FillRectangle(Rect(5, 5, 10, 10), &red));
  ASSERT_TRUE(m.canvas.FrameRectangle(Rect(2, 20, 8, 6), &blue));
  ::GdiFlush();
  EXPECT_TRUE(Matches(m, [](int x, int y) {
    if (Inside(x, y, 5, 5, 15, 15)) return kRed;
    if (Inside(x, y, 2, 20, 10, 26) && !Inside(x, y, 3, 21, 9, 25)) return kBlue;
    return kWhite;
  }));

  // Without a brush argument the canvas's own brush is used.
  m.canvas.SetBrush(blue);
  // Drawn after the full comparison above, which would otherwise meet an unexpected blue square.
  ASSERT_TRUE(m.canvas.FillRectangle(Rect(20, 0, 5, 5)));
  EXPECT_EQ(m.Pixel(22, 2), kBlue);

  // Covers the whole canvas: red at (7, 7) becomes (0, 255, 255), and the untouched white at (28,
  // 28) becomes black.
  ASSERT_TRUE(m.canvas.InvertRectangle(Rect(0, 0, 30, 30)));
  EXPECT_EQ(m.Pixel(7, 7), RGB(0, 255, 255));
  EXPECT_EQ(m.Pixel(28, 28), kBlack);
}

TEST(DrawAreas, FocusRectangleDrawnTwiceLeavesNothing) {
  MemoryCanvas m(20, 20);
  ASSERT_TRUE(m.canvas.DrawFocusRectangle(Rect(2, 2, 15, 15)));
  // Needed before the second call: if the first had drawn nothing, the final check for a white
  // canvas would hold without proving anything. The focus rectangle is combined by XOR, so a
  // second identical one restores the pixels, and its interior is not touched.
  EXPECT_GT(m.CountNot(kWhite), 0);
  EXPECT_EQ(m.Pixel(10, 10), kWhite);
  ASSERT_TRUE(m.canvas.DrawFocusRectangle(Rect(2, 2, 15, 15)));
  EXPECT_EQ(m.CountNot(kWhite), 0);
}

TEST(DrawAreas, Regions) {
  // Built with false, the region is the full square from 4 to 15 in both directions, corners
  // included, as the comparison below requires.
  WRegion box(Rect(4, 4, 12, 12), false);
  WBrush red(Rgb(kRed), WBPSolid), blue(Rgb(kBlue), WBPSolid);

  MemoryCanvas fill(20, 20);
  ASSERT_TRUE(fill.canvas.FillRegion(box, &red));
  ::GdiFlush();
  EXPECT_TRUE(
      Matches(fill, [](int x, int y) { return Inside(x, y, 4, 4, 16, 16) ? kRed : kWhite; }));

  MemoryCanvas frame(20, 20);
  // The frame is 2 wide and 1 high: vertical sides take columns 4 and 5, horizontal sides take a
  // single row. That is why (5, 10) is blue while (10, 5) is white; equal sizes would not show the
  // two arguments swapped.
  ASSERT_TRUE(frame.canvas.FrameRegion(box, &blue, 2, 1));
  EXPECT_EQ(frame.Pixel(4, 10), kBlue);
  EXPECT_EQ(frame.Pixel(5, 10), kBlue);
  EXPECT_EQ(frame.Pixel(6, 10), kWhite);
  EXPECT_EQ(frame.Pixel(10, 4), kBlue);
  EXPECT_EQ(frame.Pixel(10, 5), kWhite);

  MemoryCanvas paint(20, 20);
  paint.canvas.SetBrush(blue);
  ASSERT_TRUE(paint.canvas.PaintRegion(box));
  EXPECT_EQ(paint.Pixel(10, 10), kBlue);
  // Works on the blue just painted: (0, 0, 255) becomes (255, 255, 0). The white pixel at (1, 1)
  // lies outside the region and would be black had the whole canvas been inverted.
  ASSERT_TRUE(paint.canvas.InvertRegion(box));
  EXPECT_EQ(paint.Pixel(10, 10), RGB(255, 255, 0));
  EXPECT_EQ(paint.Pixel(1, 1), kWhite);
}

TEST(DrawAreas, FloodFillByBorderAndBySurface) {
  MemoryCanvas m(30, 30);
  // An empty black frame from 5 to 24, which both fills below use as their barrier.
  m.canvas.DrawRectangle(Rect(5, 5, 20, 20), false);
  WBrush red(Rgb(kRed), WBPSolid);
  m.canvas.SetBrush(red);
  // With the border kind the colour names where to stop. The fill spreads from the middle over
  // whatever is not black, reaches the first inner pixel (6, 6), and leaves the frame at (5, 5)
  // and the outside alone.
  ASSERT_TRUE(m.canvas.FloodFill(Pt(15, 15), Rgb(kBlack), WFFTBorder));
  EXPECT_EQ(m.Pixel(15, 15), kRed);
  EXPECT_EQ(m.Pixel(6, 6), kRed);
  EXPECT_EQ(m.Pixel(5, 5), kBlack);
  EXPECT_EQ(m.Pixel(2, 2), kWhite);

  WBrush blue(Rgb(kBlue), WBPSolid);
  m.canvas.SetBrush(blue);
  // With the surface kind the colour names what to replace. Starting at (1, 1), the fill takes
  // connected white pixels and stops at the frame, so the red interior keeps its colour.
  ASSERT_TRUE(m.canvas.FloodFill(Pt(1, 1), Rgb(kWhite), WFFTSurface));
  EXPECT_EQ(m.Pixel(1, 1), kBlue);
  EXPECT_EQ(m.Pixel(15, 15), kRed);
}

TEST(DrawAreas, ClippingRectangleLimitsDrawing) {
  MemoryCanvas m(30, 30);
  ASSERT_TRUE(m.canvas.SetClippingRectangle(Rect(10, 10, 5, 5)));
  // The clip is read back as position and size, not as two corners.
  WRect clip = m.canvas.GetClippingRectangle();
  EXPECT_EQ(clip.x, 10);
  EXPECT_EQ(clip.y, 10);
  EXPECT_EQ(clip.width, 5);
  EXPECT_EQ(clip.height, 5);
  WBrush red(Rgb(kRed), WBPSolid);
  m.canvas.SetBrush(red);
  // Larger than the clip on purpose. Its black outline runs along the canvas border, outside the
  // clip, so just the red fill shows, in x and y from 10 to 14.
  m.canvas.DrawRectangle(Rect(0, 0, 30, 30));
  ::GdiFlush();
  EXPECT_TRUE(
      Matches(m, [](int x, int y) { return Inside(x, y, 10, 10, 15, 15) ? kRed : kWhite; }));
}

// ---- text ------------------------------------------------------------------------------

TEST(DrawingText, MeasuringDrawsNothingAndPlacesTheExtentAtThePoint) {
  MemoryCanvas m(200, 60);
  WFont font("16.Arial");
  // The font is selected before measuring, because text extents depend on the font in the context.
  m.canvas.SetFont(font);
  WRect measured;
  // Passing a rectangle turns the call into a measurement, which is why the canvas must still be
  // white afterwards. The length -1 takes the whole string; the result is compared with the
  // system's extent for an explicit 5 characters.
  ASSERT_TRUE(m.canvas.DrawTextA(Pt(10, 20), "Hello", -1, &measured));
  EXPECT_EQ(m.CountNot(kWhite), 0);
  SIZE extent;
  ::GetTextExtentPoint32A(m.canvas.GetHandle(), "Hello", 5, &extent);
  EXPECT_EQ(measured.x, 10);
  EXPECT_EQ(measured.y, 20);
  EXPECT_EQ(measured.width, extent.cx);
  EXPECT_EQ(measured.height, extent.cy);

  // Drawn transparently, every changed pixel lies inside the measured rectangle.
  m.canvas.SetBackMode(WCBMTransparent);
  m.canvas.SetTextColor(Rgb(kBlue));
  ASSERT_TRUE(m.canvas.DrawTextA(Pt(10, 20), "Hello"));
  // Counts any change from white and not just blue, since smoothed glyph edges may have mixed
  // colours. If this count equals the one over the whole canvas, no pixel was changed outside the
  // measured rectangle.
  int inside = m.Count([](int, int, COLORREF c) { return c != kWhite; }, 10, 20,
                       10 + measured.width, 20 + measured.height);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(m.CountNot(kWhite), inside);
  EXPECT_GT(m.CountColor(kBlue), 0);

  WRect origin;
  // Gives the same size as the measuring DrawTextA, but placed at x = 0 and not at a drawing
  // point.
  ASSERT_TRUE(m.canvas.CalculateTextRectangle(origin, "Hello"));
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.width, measured.width);
  EXPECT_EQ(origin.height, measured.height);
}

TEST(DrawingText, OpaqueBackgroundFillsTheTextCell) {
  MemoryCanvas m(200, 60);
  m.canvas.SetBackMode(WCBMOpaque);
  EXPECT_EQ(m.canvas.GetBackMode(), WCBMOpaque);
  ASSERT_TRUE(m.canvas.SetBackColor(Rgb(kRed)));
  EXPECT_EQ(m.canvas.GetBackColor().GetRGB(), kRed);
  WRect cell;
  // Measured with the same canvas, so the cell matches the font that the drawing below uses.
  m.canvas.CalculateTextRectangle(cell, "ab");
  m.canvas.DrawTextA(Pt(0, 0), "ab");
  int redOrText =
      m.Count([](int, int, COLORREF c) { return c != kWhite; }, 0, 0, cell.width, cell.height);
  // Background and glyph pixels are both non-white, so a fully covered cell gives exactly width
  // times height. The count over the whole canvas being the same then shows that the background
  // stops at the cell's edge.
  EXPECT_EQ(redOrText, cell.width * cell.height);
  EXPECT_EQ(m.Count([](int, int, COLORREF c) { return c != kWhite; }), redOrText);
}

TEST(DrawingText, BoxFormatsAndTheirMeasurement) {
  MemoryCanvas m(200, 100);
  WRect measured;
  const char* text = "one two three four five six";
  // The rectangle overload with a result pointer measures the text wrapped at 60 pixels. The
  // canvas is wider than the box, so text running past 60 would have room to show.
  ASSERT_TRUE(m.canvas.DrawTextA(Rect(0, 0, 60, 100), text, -1, DT_WORDBREAK, &measured));
  EXPECT_EQ(m.CountNot(kWhite), 0);  // measuring draws nothing
  WRect line;
  // One word gives the height of a single line in the same font, the yardstick for the wrapped
  // height.
  m.canvas.CalculateTextRectangle(line, "one");
  EXPECT_LE(measured.width, 60);
  EXPECT_GT(measured.height, line.height);  // wrapped onto several lines

  m.canvas.SetBackMode(WCBMTransparent);
  ASSERT_TRUE(m.canvas.DrawTextA(Rect(0, 0, 60, 100), text, -1, DT_WORDBREAK));
  EXPECT_GT(m.CountNot(kWhite), 0);
  // The box starts at y = 0, so the measured height is also the lower edge of the text. The full
  // canvas width is checked from there down.
  EXPECT_EQ(m.Count([](int, int, COLORREF c) { return c != kWhite; }, 0, measured.height, 200, 100),
            0);
}

TEST(DrawingText, WrapLengthCountsTheCharactersThatFit) {
  MemoryCanvas m(10, 10);
  const char* text = "abcdefghijklmnopqrstuvwxyz";
  // The result is the longest prefix that fits 100 pixels: the first fit characters are at most
  // 100 wide, and one more goes over.
  WInt fit = m.canvas.CalculateWrapLength(100, text);
  // Both bounds must stop the test on failure, because fit + 1 is used as a text length and fit -
  // 1 as an index into the 26 extents.
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, 26);
  WRect head, more;
  m.canvas.CalculateTextRectangle(head, text, fit);
  m.canvas.CalculateTextRectangle(more, text, fit + 1);
  EXPECT_LE(head.width, 100);
  EXPECT_GT(more.width, 100);
  // The extents are running widths: the entry at fit - 1 is the width of the first fit characters
  // together, not of one letter. The array has room for the whole text.
  WInt extents[26] = {};
  EXPECT_EQ(m.canvas.CalculateWrapLength(100, text, -1, extents), fit);
  EXPECT_EQ(extents[fit - 1], head.width);
}

TEST(DrawingText, MetricsFollowTheSelectedFont) {
  MemoryCanvas m(10, 10);
  WFont small("8.Arial"), large("24.Arial");
  m.canvas.SetFont(small);
  // The metrics are a copy of the values for the font selected at this moment, so they are taken
  // once per font.
  WTextMetrics a = m.canvas.GetTextMetricsA();
  m.canvas.SetFont(large);
  WTextMetrics b = m.canvas.GetTextMetricsA();
  EXPECT_GT(a.height, 0);
  EXPECT_GT(b.height, a.height);
  // The cell height is the part above the baseline plus the part below it.
  EXPECT_EQ(b.height, b.ascent + b.descent);
  EXPECT_GE(b.maximumCharWidth, b.averageCharWidth);
  ASSERT_TRUE(m.canvas.SetTextAlignment(TA_BASELINE));
  EXPECT_EQ(m.canvas.GetTextAlignment(), static_cast<WULong>(TA_BASELINE));
  // Comes last because a mapping mode changes the unit in which heights and widths are given.
  ASSERT_TRUE(m.canvas.SetMappingMode(WCMMLowMetric));
  EXPECT_EQ(m.canvas.GetMappingMode(), WCMMLowMetric);
}

// ---- bitmaps, icons, other canvases ----------------------------------------------------

namespace {
// A 4 by 3 pattern: pixel (x, y) has red x * 60 and green y * 100.
COLORREF PatternColour(int x, int y) { return RGB(x * 60, y * 100, 0); }

// The twelve colours all differ, so a shifted, mirrored or swapped copy is noticed; the largest,
// at (3, 2), is (180, 200, 0). The canvas must be at least 4 by 3.
void DrawPattern(MemoryCanvas& m) {
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ::SetPixel(m.canvas.GetHandle(), x, y, PatternColour(x, y));
}
}  // namespace

TEST(DrawBlocks, BitmapAtItsOwnSizeAndStretched) {
  MemoryCanvas source(4, 3);
  DrawPattern(source);
  // Keeps the bitmap reachable after the source canvas gives it up in the next step. GDI allows a
  // bitmap in one memory context at a time.
  WBitmap pattern(source.bitmap);
  source.canvas.SetBitmap(WBitmap());  // the bitmap must not stay selected elsewhere

  MemoryCanvas m(20, 20);
  // A size of 0 by 0 asks for the bitmap's own size, so the 4 by 3 pattern covers x = 5 to 8 and y
  // = 5 to 7.
  ASSERT_TRUE(m.canvas.DrawBitmap(pattern, Rect(5, 5, 0, 0)));
  ::GdiFlush();
  EXPECT_TRUE(Matches(m, [](int x, int y) {
    return Inside(x, y, 5, 5, 9, 8) ? PatternColour(x - 5, y - 5) : kWhite;
  }));

  MemoryCanvas big(20, 20);
  // Stretching to 8 by 6 doubles each pixel, hence the halved coordinates: (5, 3) shows the
  // pattern's (2, 1).
  ASSERT_TRUE(big.canvas.DrawBitmap(pattern, Rect(0, 0, 8, 6), true));
  ::GdiFlush();
  EXPECT_TRUE(Matches(big, [](int x, int y) {
    return Inside(x, y, 0, 0, 8, 6) ? PatternColour(x / 2, y / 2) : kWhite;
  }));

  // A section of the bitmap, inverted on the way.
  MemoryCanvas cut(10, 10);
  // The first rectangle is the target, the second the section to take, starting at (2, 1).
  // NOTSRCCOPY inverts each channel, as the XOR does: the pattern's (120, 100, 0) arrives at (0,
  // 0) as (135, 155, 255).
  ASSERT_TRUE(
      cut.canvas.DrawBitmap(pattern, Rect(0, 0, 2, 2), Rect(2, 1, 2, 2), false, NOTSRCCOPY));
  EXPECT_EQ(cut.Pixel(0, 0), PatternColour(2, 1) ^ 0xFFFFFF);
  EXPECT_EQ(cut.Pixel(1, 1), PatternColour(3, 2) ^ 0xFFFFFF);
  EXPECT_EQ(cut.Pixel(2, 2), kWhite);
}

TEST(DrawBlocks, FromAnotherCanvasCopiedAndStretched) {
  MemoryCanvas source(4, 3);
  DrawPattern(source);
  MemoryCanvas m(20, 20);
  // Without a source point the copy starts at the source's (0, 0). The next call starts at (1, 1),
  // so its target pixel (0, 0) shows the pattern's (1, 1).
  ASSERT_TRUE(m.canvas.DrawFromCanvas(Rect(10, 10, 4, 3), source.canvas));
  ASSERT_TRUE(m.canvas.DrawFromCanvas(Rect(0, 0, 2, 2), Pt(1, 1), source.canvas));
  ::GdiFlush();
  EXPECT_TRUE(Matches(m, [](int x, int y) {
    if (Inside(x, y, 10, 10, 14, 13)) return PatternColour(x - 10, y - 10);
    if (Inside(x, y, 0, 0, 2, 2)) return PatternColour(x + 1, y + 1);
    return kWhite;
  }));

  MemoryCanvas big(20, 20);
  ASSERT_TRUE(
      big.canvas.DrawFromCanvas(Rect(0, 0, 12, 9), Rect(0, 0, 4, 3), source.canvas, SRCCOPY, true));
  // The factor is 3 both ways: 11 / 3 and 8 / 3 give (3, 2), the last pattern pixel, and (4, 4)
  // gives (1, 1).
  EXPECT_EQ(big.Pixel(11, 8), PatternColour(3, 2));
  EXPECT_EQ(big.Pixel(4, 4), PatternColour(1, 1));

  // A canvas without a context is refused as source and as target.
  WCanvas none;
  EXPECT_FALSE(m.canvas.DrawFromCanvas(Rect(0, 0, 4, 3), none));
  EXPECT_FALSE(none.DrawFromCanvas(Rect(0, 0, 4, 3), m.canvas));
}

TEST(DrawBlocks, IconsAndCursorsStayInTheirCell) {
  WIcon icon(WSIApplication);
  ASSERT_NE(icon.GetHandle(), nullptr);
  MemoryCanvas m(80, 80);
  ASSERT_TRUE(m.canvas.DrawIcon(icon, Pt(4, 4)));
  // Without a size the icon is drawn at the system's icon size, so the cell is taken from the
  // system metrics and not from a fixed 32.
  int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
  int inCell = m.Count([](int, int, COLORREF c) { return c != kWhite; }, 4, 4, 4 + cx, 4 + cy);
  EXPECT_GT(inCell, 0);
  EXPECT_EQ(m.CountNot(kWhite), inCell);

  MemoryCanvas small(80, 80);
  // An explicit size replaces the system size, so columns and rows from 16 on must stay white.
  ASSERT_TRUE(small.canvas.DrawIcon(icon, Pt(0, 0), Sz(16, 16), DI_NORMAL));
  EXPECT_GT(small.CountNot(kWhite), 0);
  EXPECT_EQ(
      small.Count([](int x, int y, COLORREF c) { return c != kWhite && (x >= 16 || y >= 16); }), 0);

  WCursor cursor(WSCArrow);
  MemoryCanvas withCursor(80, 80);
  ASSERT_TRUE(withCursor.canvas.DrawCursor(cursor, Pt(0, 0)));
  EXPECT_GT(withCursor.CountNot(kWhite), 0);
}

// ---- without a context -----------------------------------------------------------------

TEST(DrawWithoutContext, EveryOperationAnswersItsDefault) {
  // The region and icon below are real objects, so refusing them must come from the canvas having
  // no context.
  WCanvas none;
  WRegion region(Rect(0, 0, 4, 4), false);
  WRect r;
  WPoint points[] = {Pt(0, 0), Pt(1, 1), Pt(2, 0)};
  WInt counts[] = {3};
  WBitmap bitmap;
  WIcon icon(WSIApplication);
  EXPECT_FALSE(none.SetBackMode(WCBMOpaque));
  EXPECT_EQ(none.GetBackMode(), WCBMTransparent);
  EXPECT_EQ(none.GetTextAlignment(), 0xFFFFFFFFul);
  // Bits above 0x00FFFFFF are set, so this answer cannot be mistaken for an RGB colour.
  EXPECT_EQ(none.GetBackColor().GetRGB(), 0xFFFFFFFFul);
  EXPECT_EQ(none.GetTextColor().GetRGB(), 0xFFFFFFFFul);
  EXPECT_EQ(none.GetMappingMode(), 0);
  EXPECT_EQ(none.GetDrawPosition().x, 0);
  EXPECT_EQ(none.GetClippingRectangle().width, 0);
  EXPECT_EQ(none.GetTextMetricsA().height, 0);
  EXPECT_EQ(none.CalculateWrapLength(100, "abc"), 0);
  // A failure reports just the index in this list, counted from 0: operation 8 is the first
  // DrawTextA. An entry put in the middle shifts the numbers after it.
  const bool answers[] = {
      none.SetDrawPosition(Pt(1, 1)),
      none.SetBackColor(Rgb(kRed)),
      none.SetTextColor(Rgb(kRed)),
      none.SetTextAlignment(0),
      none.SetMappingMode(WCMMText),
      none.SetArcDirection(WADClockwise),
      none.SetForeMixMode(WFMMCopyPen),
      none.SetClippingRectangle(Rect(0, 0, 1, 1)),
      none.DrawTextA("abc"),
      none.DrawTextA(Pt(0, 0), "abc", -1, &r),
      none.DrawTextA(Rect(0, 0, 9, 9), "abc", -1, 0, &r),
      none.CalculateTextRectangle(r, "abc"),
      none.DrawLine(Pt(0, 0), Pt(1, 1)),
      none.DrawLine(Pt(1, 1)),
      none.DrawLines(points, 3),
      none.DrawBezierCurves(points, 3),
      none.DrawArc(Rect(0, 0, 4, 4), Pt(0, 0), Pt(4, 4)),
      none.DrawRectangle(Rect(0, 0, 4, 4)),
      none.DrawRectangle(Rect(0, 0, 4, 4), false),
      none.DrawRoundRectangle(Rect(0, 0, 4, 4), 2, 2),
      none.DrawEllipse(Rect(0, 0, 4, 4)),
      none.DrawPie(Rect(0, 0, 4, 4), Pt(0, 0), Pt(4, 4)),
      none.DrawChord(Rect(0, 0, 4, 4), Pt(0, 0), Pt(4, 4)),
      none.DrawPolygon(points, 3),
      none.DrawPolygons(points, counts, 1),
      none.FillRectangle(Rect(0, 0, 4, 4), &WBrush::GetBlackBrush()),
      none.FrameRectangle(Rect(0, 0, 4, 4), &WBrush::GetBlackBrush()),
      none.InvertRectangle(Rect(0, 0, 4, 4)),
      none.DrawFocusRectangle(Rect(0, 0, 4, 4)),
      none.FillRegion(region, &WBrush::GetBlackBrush()),
      none.FrameRegion(region, &WBrush::GetBlackBrush(), 1, 1),
      none.InvertRegion(region),
      none.PaintRegion(region),
      none.FloodFill(Pt(0, 0), Rgb(kBlack), WFFTBorder),
      none.DrawBitmap(bitmap, Rect(0, 0, 4, 4)),
      none.DrawIcon(icon, Pt(0, 0)),
      none.DrawIcon(icon, Pt(0, 0), Sz(4, 4), DI_NORMAL),
  };
  for (size_t i = 0; i < sizeof(answers) / sizeof(answers[0]); ++i)
    EXPECT_FALSE(answers[i]) << "operation " << i;
}

TEST(DrawWithoutContext, NullTextAndBadCountsAreRefused) {
  // The canvas is valid here, so each refusal comes from the arguments.
  MemoryCanvas m(10, 10);
  WRect r;
  EXPECT_FALSE(m.canvas.DrawTextA(Pt(0, 0), nullptr));
  EXPECT_FALSE(m.canvas.DrawTextA(Rect(0, 0, 5, 5), nullptr, -1, 0));
  EXPECT_FALSE(m.canvas.CalculateTextRectangle(r, nullptr));
  EXPECT_EQ(m.canvas.CalculateWrapLength(10, nullptr), 0);
  WPoint points[] = {Pt(0, 0), Pt(5, 5)};
  EXPECT_FALSE(m.canvas.DrawLines(nullptr, 2));
  EXPECT_FALSE(m.canvas.DrawLines(points, 0));
  EXPECT_FALSE(m.canvas.DrawPolygon(points, -3));
  // The number of polygons is fine; it is the point count inside the array that is negative.
  WInt bad[] = {-1};
  EXPECT_FALSE(m.canvas.DrawPolygons(points, bad, 1));
  EXPECT_FALSE(m.canvas.DrawPolygons(points, nullptr, 1));
  // A refused call must not have drawn part of its shape first.
  EXPECT_EQ(m.CountNot(kWhite), 0);
}
