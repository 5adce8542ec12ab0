// The OLE example: a container form that inserts shapes of the example server, saves its
// document and reopens it.
#include <gtest/gtest.h>

#include <string>

#include "vxprogram.hpp"

using vxtest::Child;
using vxtest::Press;
using vxtest::Program;
using vxtest::WaitForText;

namespace {

// The example server, registered in the test prefix while alive (the demo registers the same
// server while it runs: the suite runs alone).
class ShapeServer {
 public:
  ShapeServer() {
    _module = LoadLibraryA((vxtest::SelfFolder() + "vxshape.dll").c_str());
    registered = _module && Call("DllRegisterServer");
  }
  ~ShapeServer() {
    if (registered) Call("DllUnregisterServer");
    if (_module) FreeLibrary(_module);
  }
  bool registered = false;

 private:
  bool Call(const char* name) {
    typedef HRESULT(WINAPI * Entry)();
    Entry entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(_module, name)));
    return entry && SUCCEEDED(entry());
  }
  HMODULE _module = nullptr;
};

}  // namespace

TEST(ContainerExampleSerial, InsertedObjectsAreSavedAndReopened) {
  ShapeServer server;
  ASSERT_TRUE(server.registered);
  vxtest::TempFolder folder;
  const std::string file = folder.File("shapes.vxd");
  {
    Program program("container", "\"" + file + "\"");
    ASSERT_TRUE(program.Started());
    HWND form = program.Window("vexmol container");
    ASSERT_NE(form, nullptr);
    HWND status = Child(form, "Static", "Empty document: 0 object(s)");
    ASSERT_NE(status, nullptr);
    struct Step {
      const char *button, *status;
    } steps[] = {{"Insert", "Inserted: 1 object(s)"}, {"Insert", "Inserted: 2 object(s)"},
                 {"Save", "Saved: 2 object(s)"},      {"Reopen", "Reopened: 2 object(s)"},
                 {"Insert", "Inserted: 3 object(s)"}, {"Reopen", "Reopened: 2 object(s)"}};
    for (const Step& s : steps) {
      SCOPED_TRACE(s.status);
      Press(Child(form, "Button", s.button));
      EXPECT_EQ(WaitForText(status, s.status, 20000), s.status);
    }
    EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(program.Close(form), 0u);
  }
  // Another run opens the saved document.
  Program again("container", "\"" + file + "\"");
  HWND form = again.Window("vexmol container");
  ASSERT_NE(form, nullptr);
  HWND status = Child(form, "Static", nullptr);
  Press(Child(form, "Button", "Reopen"));
  EXPECT_EQ(WaitForText(status, "Reopened: 2 object(s)", 20000), "Reopened: 2 object(s)");
  EXPECT_EQ(again.Close(form), 0u);
}
