// Timers: event sources over the system's thread timers, raising TimerEvent on the thread
// that started them while that thread runs a message loop.
#pragma once
#include "wevent.hpp"

class WTimer;
struct VxTimerAccess;
struct VxTimerTick;

// The system's timer procedure of every WTimer: finds the timer in the calling thread's
// timer table and lets it tick.
extern "C++" VXM_API void CALLBACK WTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// One entry of a thread's timer table.
class VXM_API WTimerData : public WObject {
  W_CLASS_IDENTITY(WTimerData)
 public:
  WTimerData();
  virtual ~WTimerData();

  WTimer* timer;
  WULong timerID;
};

// The record of TimerEvent.
class VXM_API WTimerEventData : public WEventData {
 public:
  WTimerEventData();
  ~WTimerEventData();

  WULong tickTime;  // the system's tick count when the timer fired
};

class VXM_API WTimer : public WEventGenerator {
  W_CLASS_IDENTITY(WTimer)
 public:
  WTimer();
  virtual ~WTimer();

  // Raises TimerEvent every interval; a count above 0 stops the timer after that many
  // events. A running timer is stopped first.
  WBool Start(unsigned long milliseconds, int count = 0);
  // False when the timer was not running.
  WBool Stop();
  // Raises TimerEvent once; a time of 0 stands for the current tick count.
  WBool Tick(unsigned long time = 0);

 private:
  friend struct VxTimerAccess;
  WBool RunTick(VxTimerTick* tick, unsigned long time);

  WULong _timerID;
  WLong _remaining;
  TIMERPROC _timerProc;
  // The thread that started the timer, its entry in that thread's table, and the ticks
  // running on it (innermost first), so that a timer deleted by its own handler or
  // destroyed on another thread is never reached again.
  DWORD _ownerThread;
  WTimerData* _entry;
  VxTimerTick* _ticks;
};
