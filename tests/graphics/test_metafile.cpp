// Enhanced metafiles: record with the canvas, save, load, play into a memory canvas and compare
// the pixels with the same drawing made directly.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vexmol/wbrush.hpp>
#include <vexmol/wcanvas.hpp>
#include <vexmol/wmetafile.hpp>
#include <vexmol/wpen.hpp>

#include "test_canvas_support.hpp"
#include "vxtest.hpp"

using namespace vxgfx;

namespace {

const int kWidth = 100, kHeight = 80;

// The same picture for both routes. Ellipses are left out: Wine replays them through a world
// transform and rasterises their edges differently from direct drawing.
void DrawPicture(WCanvas& canvas) {
  WBrush red(Rgb(kRed), WBPSolid);
  WPen blue(Rgb(kBlue), 1, WPSSolid);
  canvas.SetBrush(red);
  canvas.DrawRectangle(Rect(10, 10, 40, 30));
  canvas.SetPen(blue);
  canvas.DrawLine(Pt(0, 60), Pt(90, 60));
  WPoint triangle[] = {Pt(60, 10), Pt(90, 10), Pt(75, 40)};
  canvas.DrawPolygon(triangle, 3);
  WBrush hatch(Rgb(kBlack), WBPCross);
  canvas.FillRectangle(Rect(5, 65, 30, 10), &hatch);
}

// The picture frame, in hundredths of a millimetre, of the canvas's whole pixel area.
WRect FrameOf(const WCanvas& reference) {
  WInfoCanvas info(reference);
  return Rect(
      0, 0, ::MulDiv(kWidth, info.QueryCapability(HORZSIZE) * 100, info.QueryCapability(HORZRES)),
      ::MulDiv(kHeight, info.QueryCapability(VERTSIZE) * 100, info.QueryCapability(VERTRES)));
}

bool FileExists(const std::string& path) {
  return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(Metafile, RecordedPictureReplaysAsDrawnDirectly) {
  MemoryCanvas direct(kWidth, kHeight);
  DrawPicture(direct.canvas);

  MemoryCanvas target(kWidth, kHeight);
  WRect frame = FrameOf(target.canvas);
  WMetafile metafile;
  WCanvas* recorder = metafile.Create(nullptr, "Picture", "vexmol tests", &target.canvas, &frame);
  ASSERT_NE(recorder, nullptr);
  DrawPicture(*recorder);
  // While recording there is no handle, and nothing plays.
  EXPECT_EQ(metafile.GetHandle(), nullptr);
  EXPECT_FALSE(metafile.Play(target.canvas, Rect(0, 0, kWidth, kHeight)));
  EXPECT_EQ(target.CountNot(kWhite), 0);

  WCanvas kept(*recorder);  // a copy of the recording canvas that outlives the recording
  ASSERT_TRUE(metafile.Close());
  ASSERT_NE(metafile.GetHandle(), nullptr);
  EXPECT_EQ(kept.GetHandle(), nullptr);
  EXPECT_FALSE(kept.DrawLine(Pt(0, 0), Pt(5, 5)));
  ASSERT_TRUE(metafile.Play(target.canvas, Rect(0, 0, kWidth, kHeight)));
  EXPECT_TRUE(target.SameAs(direct));
  EXPECT_GT(direct.CountColor(kRed), 0);

  // Played into a box of twice the size, the picture doubles.
  MemoryCanvas big(2 * kWidth, 2 * kHeight);
  ASSERT_TRUE(metafile.Play(big.canvas, Rect(0, 0, 2 * kWidth, 2 * kHeight)));
  EXPECT_EQ(big.Pixel(2 * 30, 2 * 25), kRed);
  EXPECT_EQ(big.Pixel(2 * 30, 2 * 5), kWhite);
}

TEST(Metafile, SavedLoadedAndPlayedAgain) {
  vxtest::TempFolder folder;
  std::string copyPath = folder.File("copy.emf");
  std::string directPath = folder.File("direct.emf");
  MemoryCanvas direct(kWidth, kHeight);
  DrawPicture(direct.canvas);
  WRect frame = FrameOf(direct.canvas);

  // Recorded in memory and copied to a file; recorded straight into a file.
  WMetafile inMemory;
  WCanvas* recorder = inMemory.Create(nullptr, nullptr, nullptr, &direct.canvas, &frame);
  ASSERT_NE(recorder, nullptr);
  DrawPicture(*recorder);
  WMetafile* saved = inMemory.Copy(copyPath.c_str());  // closes the recording first
  ASSERT_NE(saved, nullptr);
  EXPECT_NE(inMemory.GetHandle(), nullptr);
  delete saved;
  EXPECT_TRUE(FileExists(copyPath));

  {
    WMetafile toFile;
    recorder = toFile.Create(directPath.c_str(), "Title", nullptr, &direct.canvas, &frame);
    ASSERT_NE(recorder, nullptr);
    DrawPicture(*recorder);
  }  // the last copy closes the recording
  EXPECT_TRUE(FileExists(directPath));

  for (const std::string& path : {copyPath, directPath}) {
    SCOPED_TRACE(path);
    WMetafile loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    MemoryCanvas target(kWidth, kHeight);
    ASSERT_TRUE(loaded.Play(target.canvas, Rect(0, 0, kWidth, kHeight)));
    EXPECT_TRUE(target.SameAs(direct));
  }

  WMetafile missing;
  EXPECT_FALSE(missing.Load(folder.File("none.emf").c_str()));
  EXPECT_FALSE(missing.Load(nullptr));
  EXPECT_EQ(missing.GetHandle(), nullptr);
  EXPECT_EQ(missing.Copy(), nullptr);
}

TEST(Metafile, DescriptionHoldsApplicationAndTitle) {
  struct Case {
    const char* title;
    const char* application;
    std::string expected;  // empty: no description
  };
  const Case cases[] = {
      {"Title", "App", std::string("App\0Title\0\0", 11)},
      {"Title", nullptr, std::string("\0Title\0\0", 8)},
      {nullptr, "App", std::string("App\0\0\0", 6)},
      {nullptr, nullptr, std::string()},
  };
  for (const Case& c : cases) {
    WMetafile metafile;
    ASSERT_NE(metafile.Create(nullptr, c.title, c.application), nullptr);
    ASSERT_TRUE(metafile.Close());
    char text[64] = {};
    UINT length = ::GetEnhMetaFileDescriptionA(metafile.GetHandle(), sizeof(text), text);
    if (c.expected.empty()) {
      EXPECT_EQ(length, 0u);
    } else {
      EXPECT_EQ(std::string(text, length), c.expected);
    }
  }
}

TEST(Metafile, HandleOwnershipAndSharing) {
  WMetafile recorded;
  ASSERT_NE(recorded.Create(nullptr), nullptr);
  recorded.Close();
  HENHMETAFILE handle = ::CopyEnhMetaFileA(recorded.GetHandle(), nullptr);
  ASSERT_NE(handle, nullptr);
  ENHMETAHEADER header;
  {
    WMetafile borrowed;
    EXPECT_EQ(borrowed.Create(handle, false), nullptr);
    WMetafile shared(borrowed);
    EXPECT_EQ(shared.GetHandle(), handle);
    EXPECT_EQ(shared.Create(borrowed), nullptr);
  }
  EXPECT_NE(::GetEnhMetaFileHeader(handle, sizeof(header), &header), 0u);  // never deleted
  {
    WMetafile owner(handle, true);
    WMetafile copy(owner);
    owner.Clear();
    EXPECT_NE(::GetEnhMetaFileHeader(handle, sizeof(header), &header), 0u);
  }
  EXPECT_EQ(::GetEnhMetaFileHeader(handle, sizeof(header), &header), 0u);  // gone with the last

  WMetafile none;
  EXPECT_FALSE(none.Close());
  MemoryCanvas target(4, 4);
  EXPECT_FALSE(none.Play(target.canvas, Rect(0, 0, 4, 4)));
  EXPECT_FALSE(recorded.Play(WCanvas(), Rect(0, 0, 4, 4)));
}

TEST(Metafile, RecordingThatTheSystemRefuses) {
  vxtest::TempFolder folder;
  std::string bad = folder.File("no\\such\\folder\\x.emf");
  WMetafile metafile;
  EXPECT_EQ(metafile.Create(bad.c_str()), nullptr);
  EXPECT_FALSE(metafile.Close());
  EXPECT_EQ(metafile.GetHandle(), nullptr);
}
