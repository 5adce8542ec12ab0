// The animation control and the media player on a generated clip: opening from a file and
// from the program's resources, playing, the start/stop and media notifications as events,
// and re-creation.
#include <gtest/gtest.h>
#include <vexmol/wanimate.hpp>
#include <vexmol/werror.hpp>
#include <vexmol/wmedia.hpp>

#include <commctrl.h>
#include <vfw.h>

#include "avi_support.hpp"
#include "ctltest.hpp"

using ctltest::Rect;

namespace {

const int kClipResource = 4001;

struct AnimationForm {
  AnimationForm() {
    EXPECT_TRUE(ctltest::MakeTopLevel(parent));
    EXPECT_TRUE(animation.Create(&parent, Rect(10, 10, 64, 48), ""));
  }
  WWindow parent;
  WAnimation animation;
};

}  // namespace

TEST(Animation, OpensPlaysAndRaisesStartAndStop) {
  vxtest::TempFolder folder;
  std::string clip = folder.File("clip.avi");
  ASSERT_TRUE(avitest::WriteClip(clip));
  AnimationForm f;
  EXPECT_EQ(f.animation.GetDefaultStyle(), 0x50000003u);
  ctltest::Recorder recorder;
  recorder.Listen(f.animation, AnimationStartEvent);
  recorder.Listen(f.animation, AnimationStopEvent);
  EXPECT_FALSE(f.animation.Play(1, 0, -1));  // nothing open yet
  ASSERT_TRUE(f.animation.Open(clip.c_str()));
  ASSERT_TRUE(f.animation.Play(-1, 0, -1));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(AnimationStartEvent) == 1; }));
  EXPECT_TRUE(f.animation.Stop());
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(AnimationStopEvent) == 1; }));
  EXPECT_TRUE(f.animation.Close());
  EXPECT_FALSE(f.animation.Open(folder.File("missing.avi").c_str()));
}

TEST(Animation, HandledStopAnswersTrueWithResultZero) {
  AnimationForm f;
  ctltest::Recorder recorder;
  recorder.Listen(f.animation, AnimationStopEvent, ctltest::Recorder::Answer(true));
  WLong result = 7;
  EXPECT_TRUE(f.animation.ProcessCommand(1, ACN_STOP, 0, result));
  EXPECT_EQ(result, 0);
  recorder.reactions[AnimationStopEvent] = ctltest::Recorder::Answer(false);
  result = 7;
  EXPECT_FALSE(f.animation.ProcessCommand(1, ACN_STOP, 0, result));
}

TEST(Animation, StyleOptionsOnlyChangeTheStyleBits) {
  AnimationForm f;
  EXPECT_FALSE(f.animation.GetAutoPlay());
  EXPECT_TRUE(f.animation.SetAutoPlay(true));
  EXPECT_TRUE(f.animation.GetAutoPlay());
  EXPECT_TRUE(GetWindowLongA(f.animation.GetHandle(), GWL_STYLE) & ACS_AUTOPLAY);
  EXPECT_TRUE(f.animation.SetCentered(false));
  EXPECT_FALSE(f.animation.GetCentered());
  EXPECT_TRUE(f.animation.SetTransparent(false));
  EXPECT_FALSE(f.animation.GetTransparent());
}

// A re-created window opens its clip again, also after Close (the source is remembered).
TEST(Animation, CloneReopensTheLastClipsSource) {
  vxtest::TempFolder folder;
  std::string clip = folder.File("clip.avi");
  ASSERT_TRUE(avitest::WriteClip(clip));
  AnimationForm f;
  ASSERT_TRUE(f.animation.Open(clip.c_str()));
  EXPECT_TRUE(f.animation.Close());
  HWND old = f.animation.GetHandle();
  ASSERT_TRUE(f.animation.CloneWindow(f.animation.GetStyle(), 0, nullptr));
  EXPECT_NE(f.animation.GetHandle(), old);
  EXPECT_TRUE(f.animation.Play(1, 0, 0));
  WAnimation none;
  EXPECT_FALSE(none.CloneWindow(0, 0, nullptr));
}

// A clip in the program's own resources: the test writes one into a copy of this program and
// runs the copy, which opens it by id.
VXTEST_CHILD(animation_resource) {
  WWindow parent;
  if (!ctltest::MakeTopLevel(parent)) return 10;
  WAnimation animation;
  if (!animation.Create(&parent, Rect(0, 0, 64, 48), "")) return 11;
  if (!animation.Open(WResourceID(kClipResource))) return 12;
  if (!animation.Play(1, 0, 0)) return 13;
  return 0;
}

TEST(Animation, OpensAClipFromTheExecutablesResources) {
  vxtest::TempFolder folder;
  std::string copy = folder.File("animres.exe");
  ASSERT_TRUE(CopyFileA(vxtest::SelfPath().c_str(), copy.c_str(), FALSE));
  std::string clip = avitest::Clip(32, 24, 4);
  HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
  ASSERT_NE(update, nullptr);
  ASSERT_TRUE(UpdateResourceA(update, "AVI", MAKEINTRESOURCEA(kClipResource),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), &clip[0],
                              static_cast<DWORD>(clip.size())));
  ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
  // The copy needs the library beside it.
  std::string dll = vxtest::SelfFolder() + "VXMKORD7.dll";
  ASSERT_TRUE(CopyFileA(dll.c_str(), folder.File("VXMKORD7.dll").c_str(), FALSE));
  EXPECT_EQ(vxtest::RunProgram("\"" + copy + "\" --vx-child=animation_resource"), 0u);
}

// ---- media player ------------------------------------------------------------------------

namespace {

// The tests ask for MCIWNDF_NOERRORDLG: without it a media error shows a modal box.
const WStyle kPlayerStyle = 0x50001ff1 | MCIWNDF_NOERRORDLG;

struct PlayerForm {
  PlayerForm() {
    EXPECT_TRUE(ctltest::MakeTopLevel(parent));
    EXPECT_TRUE(player.Create(&parent, Rect(0, 0, 200, 150), "", kPlayerStyle, 0));
  }
  WWindow parent;
  WMediaPlayer player;
};

}  // namespace

TEST(MediaPlayer, DefaultStyleClassAndDestroy) {
  WWindow parent;
  ASSERT_TRUE(ctltest::MakeTopLevel(parent));
  WMediaPlayer player;
  EXPECT_EQ(player.GetDefaultStyle(), 0x50001ff1u);
  EXPECT_STREQ(player.InitializeClass(), "MCIWndClass");
  ASSERT_TRUE(player.Create(&parent, Rect(0, 0, 200, 150), "", kPlayerStyle, 0));
  HWND window = player.GetHandle();
  EXPECT_TRUE(player.Destroy());
  EXPECT_FALSE(IsWindow(window));
  SetLastError(0);
  EXPECT_FALSE(player.Destroy());
  EXPECT_EQ(GetLastError(), WErrorWindowNotCreated);
}

// Notifications forwarded by the parent (wParam = the player's window) become the five events;
// the same message numbers with any other wParam are the MCI window's own (MCIWNDM_GETPOSITIONW
// is WM_USER + 202) and reach it.
TEST(MediaPlayer, ForwardedNotificationsBecomeEventsOthersPassThrough) {
  PlayerForm f;
  ctltest::Recorder recorder;
  WMediaNotifyEventData seen;
  auto keep = [&](WEventData* data) {
    seen = *static_cast<WMediaNotifyEventData*>(data);
    return false;
  };
  const WEventID events[] = {MediaNotifyModeEvent, MediaNotifyPosEvent, MediaNotifySizeEvent,
                             MediaNotifyMediaEvent, MediaNotifyErrorEvent};
  for (WEventID id : events) recorder.Listen(f.player, id, keep);
  HWND player = f.player.GetHandle();
  const char name[] = "clip.avi";
  struct Case {
    UINT message;
    LPARAM lParam;
    WEventID event;
    WULong value;
    const char* mediaName;
  } cases[] = {
      {MCIWNDM_NOTIFYMODE, MCI_MODE_PLAY, MediaNotifyModeEvent, MCI_MODE_PLAY, nullptr},
      {MCIWNDM_NOTIFYPOS, 1234, MediaNotifyPosEvent, 1234, nullptr},
      {MCIWNDM_NOTIFYSIZE, 0, MediaNotifySizeEvent, 0, nullptr},
      {MCIWNDM_NOTIFYMEDIA, reinterpret_cast<LPARAM>(name), MediaNotifyMediaEvent, 0, name},
      {MCIWNDM_NOTIFYERROR, 263, MediaNotifyErrorEvent, 263, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message - WM_USER);
    recorder.ids.clear();
    // Through the parent, as the MCI window sends them.
    SendMessageA(f.parent.GetHandle(), c.message, reinterpret_cast<WPARAM>(player), c.lParam);
    ASSERT_EQ(recorder.ids.size(), 1u);
    EXPECT_EQ(recorder.ids[0], c.event);
    EXPECT_EQ(seen.value, c.value);
    EXPECT_EQ(seen.mediaName, c.mediaName);
  }
  // The MCI window's own MCIWNDM_GETPOSITIONW reaches it and answers as on a raw MCI window.
  HWND raw = MCIWndCreateA(f.parent.GetHandle(), GetModuleHandleA(nullptr),
                           WS_CHILD | MCIWNDF_NOERRORDLG, nullptr);
  ASSERT_NE(raw, nullptr);
  recorder.ids.clear();
  EXPECT_EQ(SendMessageA(player, MCIWNDM_GETPOSITIONW, 0, 0),
            SendMessageA(raw, MCIWNDM_GETPOSITIONW, 0, 0));
  EXPECT_TRUE(recorder.ids.empty());
  DestroyWindow(raw);
}

TEST(MediaPlayer, OpensAndPlaysAGeneratedClip) {
  vxtest::TempFolder folder;
  std::string clip = folder.File("clip.avi");
  ASSERT_TRUE(avitest::WriteClip(clip, 32, 24, 20));
  PlayerForm f;
  ctltest::Recorder recorder;
  recorder.Listen(f.player, MediaNotifyModeEvent);
  recorder.Listen(f.player, MediaNotifyMediaEvent);
  ASSERT_TRUE(f.player.Open(WFilePath(clip.c_str()), false));
  EXPECT_TRUE(f.player.GetCanPlay());
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(MediaNotifyMediaEvent) >= 1; }));
  EXPECT_TRUE(f.player.SetPosition(5));
  EXPECT_EQ(f.player.GetPosition(), 5);
  // The same steps on a raw MCI window of the same clip: the player answers as it does (Wine's
  // MCI window steps one frame whatever the count, and its stop answers an error code).
  HWND raw = MCIWndCreateA(f.parent.GetHandle(), GetModuleHandleA(nullptr),
                           WS_CHILD | MCIWNDF_NOERRORDLG, clip.c_str());
  ASSERT_NE(raw, nullptr);
  SendMessageA(raw, MCI_SEEK, 0, 5);
  SendMessageA(raw, MCI_STEP, 0, 2);
  LRESULT rawPosition = SendMessageA(raw, MCIWNDM_GETPOSITIONA, 0, 0);
  EXPECT_GT(rawPosition, 5);
  EXPECT_TRUE(f.player.Step(2));
  EXPECT_EQ(f.player.GetPosition(), rawPosition);
  int modes = recorder.Count(MediaNotifyModeEvent);
  EXPECT_TRUE(f.player.Play(0, 10));
  ASSERT_TRUE(vxtest::PumpUntil([&] { return recorder.Count(MediaNotifyModeEvent) > modes; }));
  SendMessageA(raw, MCIWNDM_PLAYTO, 0, 10);
  EXPECT_EQ(f.player.Stop(), SendMessageA(raw, MCI_STOP, 0, 0) == 0);
  DestroyWindow(raw);
  f.player.Close();
}
