// The media player: a control on the system's multimedia window class ("MCIWndClass") that
// opens, records, saves, plays and positions media and raises the window's notifications as
// events on itself.
#pragma once
#include "wcontrol.hpp"
#include "wfilepath.hpp"

// The record of the five media events.
class VXM_API WMediaNotifyEventData : public WEventData {
 public:
  WMediaNotifyEventData();
  const char* mediaName;  // MediaNotifyMediaEvent only
  WULong value;           // mode, position or error code
};

class VXM_API WMediaPlayer : public WControl {
  W_CLASS_IDENTITY(WMediaPlayer)
 public:
  WMediaPlayer();
  virtual ~WMediaPlayer();

  virtual const char* InitializeClass() override;
  virtual WStyle GetDefaultStyle() const override;
  virtual WStyle GetDefaultExtendedStyle() const override;
  // Closes the device by closing the window.
  virtual WBool Destroy() override;
  virtual WBool ProcessMessage(const WMessage& message, WLong& result) override;
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  WBool Open();
  WBool Open(const WFilePath& path, WBool newFile);
  WBool New(const WFilePath& device);
  WBool Close();
  WBool GetCanEject();
  WBool GetCanRecord();
  WBool GetCanSave();
  WBool GetCanPlay();
  WBool Eject();
  WBool Record();
  WBool Save();
  WBool Save(const WFilePath& path);
  // to = -2 plays to the end.
  WBool Play(WLong from, WLong to);
  WBool Stop();
  WBool Pause();
  WBool Resume();
  WBool SetRepeat(WBool on);
  WBool GetRepeat();
  WBool SetSpeed(WUInt speed);
  WUInt GetSpeed();
  WBool SetVolume(WUInt volume);
  WUInt GetVolume();
  WBool SetZoom(WUInt zoom);
  WUInt GetZoom();
  WBool SetPosition(WLong position);
  WLong GetPosition();
  WBool Step(WLong frames);

 protected:
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;
};
