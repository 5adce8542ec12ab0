/*
 * Exercises module handles and resource identifiers through WModule and WResourceID. The module
 * tests compare what Load, copying and Unload leave behind with what the Windows loader itself
 * reports, for the running executable, a library that is already loaded and one that does not
 * exist. The resource tests check how one object holds either a 16-bit integer or its own copy of
 * a name, and how Create and Clear move it between the two. The tests share no objects, but the
 * library test and the dialog lookup need VXMKORD7.dll to be in the process already.
 */
#include <gtest/gtest.h>
#include <vexmol/wmodule.hpp>
#include <vexmol/wstring.hpp>

#include <string.h>

#include "vxtest.hpp"

TEST(Module, ExecutableModuleIsNeverFreed) {
  WModule exe;
  EXPECT_EQ(exe.GetHandle(), nullptr);
  EXPECT_TRUE(exe.GetName().GetNull());
  EXPECT_EQ(exe.FindProcedure("main"), nullptr);
  EXPECT_TRUE(exe.Unload());  // nothing to free

  // The cast picks the overload that takes a file name, where null stands for the running
  // executable. A null WModuleHandle, used further down, leaves the object empty instead.
  ASSERT_TRUE(exe.Load(static_cast<const char*>(nullptr)));
  EXPECT_EQ(exe.GetHandle(), GetModuleHandleA(nullptr));
  EXPECT_TRUE(exe.Load(nullptr));
  EXPECT_EQ(exe.GetHandle(), GetModuleHandleA(nullptr));
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  EXPECT_STREQ(exe.GetName().GetAnsiText(), path);
  EXPECT_TRUE(exe.Unload());
  EXPECT_EQ(exe.GetHandle(), nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(path));  // still loaded
}

TEST(Module, LoadFindAndUnloadALibrary) {
  // GetModuleHandleA adds no reference, so this value serves for comparison without keeping the
  // library loaded.
  HMODULE before = GetModuleHandleA("VXMKORD7.dll");
  ASSERT_NE(before, nullptr);
  {
    WModule library;
    ASSERT_TRUE(library.Load("VXMKORD7.dll"));
    EXPECT_EQ(library.GetHandle(), before);
    // The export carries its stdcall decoration: 12 is the size in bytes of three four-byte
    // arguments.
    EXPECT_NE(library.FindProcedure("_DllMain@12"), nullptr);
    EXPECT_EQ(library.FindProcedure("NoSuchExportAnywhere"), nullptr);
    EXPECT_EQ(library.FindProcedure(nullptr), nullptr);

    // A copy shares the handle without a second load.
    WModule copy(library);
    EXPECT_EQ(copy.GetHandle(), before);
    WModule assigned;
    assigned = library;
    EXPECT_EQ(assigned.GetHandle(), before);
    EXPECT_TRUE(assigned.Load(assigned));  // itself: nothing changes
    EXPECT_EQ(assigned.GetHandle(), before);

    char path[MAX_PATH] = "";
    GetModuleFileNameA(before, path, MAX_PATH);
    EXPECT_STREQ(library.GetName().GetAnsiText(), path);
    EXPECT_TRUE(library.Unload());  // balances the load above
    EXPECT_EQ(library.GetHandle(), nullptr);
  }
  EXPECT_EQ(GetModuleHandleA("VXMKORD7.dll"), before);  // the import keeps it loaded

  WModule kernel;
  ASSERT_TRUE(kernel.Load("kernel32.dll"));
  EXPECT_EQ(kernel.FindProcedure("GetTickCount"),
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                   "GetTickCount")));
  EXPECT_TRUE(kernel.Unload());

  WModule missing;
  EXPECT_FALSE(missing.Load("no-such-library-anywhere.dll"));
  EXPECT_EQ(missing.GetHandle(), nullptr);

  // Load also takes a handle obtained elsewhere. Loading a null handle afterwards succeeds and
  // drops the one held.
  WModule adopted;
  EXPECT_TRUE(adopted.Load(GetModuleHandleA("kernel32.dll")));
  EXPECT_NE(adopted.FindProcedure("Sleep"), nullptr);
  EXPECT_TRUE(adopted.Load(static_cast<WModuleHandle>(nullptr)));
  EXPECT_EQ(adopted.GetHandle(), nullptr);
  EXPECT_STREQ(adopted.GetClassNameA(), "WModule");
}

TEST(ResourceID, IntegerIds) {
  // Only the low 16 bits survive: 0x12345 becomes 0x2345 and -1 becomes 0xFFFF.
  struct Case {
    int given;
    int id;
  } cases[] = {{0, 0}, {7, 7}, {0xFFFF, 0xFFFF}, {0x12345, 0x2345}, {-1, 0xFFFF}};
  for (const Case& c : cases) {
    WResourceID byConstructor(c.given);
    EXPECT_EQ(byConstructor.GetIDAsInt(), c.id) << c.given;
    EXPECT_EQ(byConstructor.GetID(), MAKEINTRESOURCEA(c.id));
    // Starts from a name, so Create has to replace text with a number.
    WResourceID byCreate("name");
    EXPECT_TRUE(byCreate.Create(c.given));
    EXPECT_EQ(byCreate.GetIDAsInt(), c.id);
  }
  WResourceID seven(7);
  seven.Clear();
  EXPECT_EQ(seven.GetIDAsInt(), 7);  // an integer id survives Clear
  // A null name keeps the integer id that Clear left.
  EXPECT_TRUE(seven.Create(static_cast<const char*>(nullptr)));
  EXPECT_EQ(seven.GetIDAsInt(), 7);
  // With an id of 0 there is nothing to fall back on, so a null name is refused here.
  WResourceID zero(0);
  EXPECT_FALSE(zero.Create(static_cast<const char*>(nullptr)));
  EXPECT_STREQ(zero.GetClassNameA(), "WResourceID");
}

TEST(ResourceID, IntegerResourcePointersAreIds) {
  // MAKEINTRESOURCEA makes a pointer whose value is the number itself. Reading it as text would
  // fault, so the class has to recognise such pointers by value; 0xFFFF, tried below, is the
  // largest.
  WResourceID fromPointer(MAKEINTRESOURCEA(42));
  EXPECT_EQ(fromPointer.GetIDAsInt(), 42);
  EXPECT_EQ(fromPointer.GetID(), MAKEINTRESOURCEA(42));
  WResourceID named("x");
  EXPECT_TRUE(named.Create(MAKEINTRESOURCEA(0xFFFF)));
  EXPECT_EQ(named.GetIDAsInt(), 0xFFFF);
  WResourceID copy(fromPointer);
  EXPECT_EQ(copy.GetIDAsInt(), 42);
}

TEST(ResourceID, NamesArePrivateCopies) {
  char text[] = "VEXMOLMEMORYERROR";
  // Kept on the heap so it can be deleted while its copies are still in use.
  WResourceID* first = new WResourceID(text);
  EXPECT_NE(first->GetID(), text);
  EXPECT_STREQ(first->GetID(), text);
  strcpy(text, "CHANGED");
  EXPECT_STREQ(first->GetID(), "VEXMOLMEMORYERROR");

  WResourceID copy(*first);
  WResourceID assigned(3);
  assigned = *first;
  // Separate pointers mean separate ownership. Shared text would dangle in both copies after the
  // delete.
  EXPECT_NE(copy.GetID(), first->GetID());
  delete first;
  EXPECT_STREQ(copy.GetID(), "VEXMOLMEMORYERROR");
  EXPECT_STREQ(assigned.GetID(), "VEXMOLMEMORYERROR");

  // Its own name, or itself, as the source.
  EXPECT_TRUE(copy.Create(copy.GetID()));
  // The source was the object's own buffer, so a Create that released the old name before copying
  // it would have read freed memory.
  EXPECT_STREQ(copy.GetID(), "VEXMOLMEMORYERROR");
  assigned = assigned;
  EXPECT_STREQ(assigned.GetID(), "VEXMOLMEMORYERROR");
  EXPECT_TRUE(assigned.Create(assigned));
  EXPECT_STREQ(assigned.GetID(), "VEXMOLMEMORYERROR");

  // The name works with the resource calls: the library's own dialog.
  HMODULE library = GetModuleHandleA("VXMKORD7.dll");
  EXPECT_NE(FindResourceA(library, copy.GetID(), MAKEINTRESOURCEA(5) /* RT_DIALOG */),
            nullptr);

  // An integer id replaces the name; Clear of a name leaves 0.
  EXPECT_TRUE(copy.Create(9));
  EXPECT_EQ(copy.GetIDAsInt(), 9);
  assigned.Clear();
  EXPECT_EQ(assigned.GetIDAsInt(), 0);
  // An empty name stays a name and does not turn into the integer 0, whose GetID would be a null
  // pointer.
  WResourceID empty("");
  EXPECT_STREQ(empty.GetID(), "");
}
