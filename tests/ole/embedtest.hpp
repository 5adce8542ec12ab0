// Helpers of the embedding tests: the tests' embedding server registered for a
// test, a form with a container document, message boxes answered while they
// come, compound-file reading.
#pragma once
#include <gtest/gtest.h>

#include <vexmol/wform.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleembed.hpp>
#include <vexmol/woleobject.hpp>

#include <map>
#include <string>
#include <vector>

#include "oletest.hpp"
#include "vxembed.hpp"
#include "vxtest.hpp"

namespace embedtest {

inline WRect Rect(LONG x, LONG y, LONG w, LONG h) {
  RECT r = {x, y, x + w, y + h};
  return WRect(r);
}

// The embedding server registered in the prefix while alive.
class EmbedServer {
 public:
  EmbedServer();
  bool Ready() const { return _dll.Registered(); }
  VxEmbedState* State() const { return _state ? _state() : nullptr; }

 private:
  oletest::ServerDll _dll;
  VxEmbedStateOfFn _state;
};

// Answers every message box of this process with OK while alive; counts them
// and keeps texts.
class Boxes {
 public:
  Boxes();
  ~Boxes();
  LONG Count() const { return _count; }
  std::string LastText();

 private:
  static DWORD WINAPI Run(LPVOID self);
  volatile LONG _stop;
  volatile LONG _count;
  HANDLE _thread;
  CRITICAL_SECTION _lock;
  std::string _last;
  vxtest::ExpectDialogs _expect;
};

// OLE, the server, a shown form and its container for one test.
class EmbedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A container on a new form (owned by the test).
  WOleContainer* NewContainer(WForm** form);
  WOleObject* CreateDocument(WOleContainer* c, const WRect& r);

  bool oleStarted = false;
  EmbedServer* server = nullptr;
  WForm* form = nullptr;
  WOleContainer* container = nullptr;
  vxtest::TempFolder temp;
  std::vector<WForm*> forms;
  std::vector<WOleContainer*> containers;
  std::vector<WOleObject*> objects;  // deleted at the end
};

// Raw view of a document file.
struct RawDocument {
  bool opened = false;
  CLSID rootClass = {};
  std::vector<unsigned char> list;  // the "WOleObjectList" stream
  std::vector<std::wstring> storages;
};
RawDocument ReadRaw(const std::string& path);
// Replaces the object list stream of a document file (committed).
bool WriteList(const std::string& path, const std::vector<unsigned char>& list);
// Gives a sub-storage another class id (committed).
bool SetStorageClass(const std::string& path, const wchar_t* name, REFCLSID clsid);
bool DestroyStorage(const std::string& path, const wchar_t* name);

std::vector<unsigned char> ListBytes(DWORD headerSize, DWORD count,
                                     const std::vector<WOleObjectRecord>& records,
                                     DWORD recordSize = sizeof(WOleObjectRecord));
COLORREF PixelAt(HWND window, int x, int y);

}  // namespace embedtest
