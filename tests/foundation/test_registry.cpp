/*
 * Tests WRegistryKey against the live registry below HKEY_CURRENT_USER. A fixture gives each of
 * its tests a separate key, held open in the member key, and deletes the whole tree afterwards.
 * The tests write through the class and read back through it or through the raw API, covering
 * typed buffers, strings, enumeration, deletion, reopening and hive files. A failed read shows as
 * an empty result plus a fixed last-error code, so the last error is cleared before the calls
 * whose code is checked.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>
#include <vexmol/wregistry.hpp>

#include "vxtest.hpp"

namespace {

// The class takes the root key as a WULong, so the predefined handle is converted once here.
const WULong kHKCU = reinterpret_cast<WULong>(HKEY_CURRENT_USER);
// The last-error value that a failed read through the class is expected to leave.
const DWORD kQueryError = 0x20000007;

// Copies a buffer by its explicit size, so zero bytes inside the data take part in comparisons. A
// null buffer becomes the empty string.
std::string Bytes(const WBuffer& b) {
  return b.GetNull() ? std::string()
                     : std::string(reinterpret_cast<const char*>(b.GetBuffer()), b.GetSize());
}

// Tells whether a privilege is enabled in the process token, as opposed to merely held. The name
// is translated to a LUID, which is then searched for in the token's privilege list. A token that
// cannot be opened or queried, and a privilege absent from the list, both answer false.
bool PrivilegeEnabled(const char* name) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  LUID luid = {};
  LookupPrivilegeValueA(nullptr, name, &luid);
  // A list that did not fit would make GetTokenInformation fail, and the answer would stay false.
  char buffer[4096];
  DWORD size = 0;
  bool enabled = false;
  if (GetTokenInformation(token, TokenPrivileges, buffer, sizeof(buffer), &size)) {
    const TOKEN_PRIVILEGES* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer);
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
      if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart)
        enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  CloseHandle(token);
  return enabled;
}

// Every test works below its own key under HKEY_CURRENT_USER and removes it at the end.
class RegistryKey : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[128];
    // The process id and the test name together keep the keys of tests running at the same time
    // apart.
    wsprintfA(name, "Software\\VexmolTest\\%lu-%s", GetCurrentProcessId(),
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    path = name;
    ASSERT_TRUE(key.Create(kHKCU, WString(path.c_str(), static_cast<WULong>(-1))));
  }
  // Gives up the handle, deletes the test's tree through the raw API and then proves by a fresh
  // open that the path is gone, so a test cannot leave keys behind unnoticed.
  void TearDown() override {
    key.Close(false);
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
    // The parent is shared with other test processes. While one of them still has a key below it
    // the deletion fails, and the result is ignored.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\VexmolTest");  // only when empty
    HKEY left;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &left), ERROR_SUCCESS);
  }
  // The all-ones length stands for text that runs up to its terminating zero.
  WString S(const char* text) { return WString(text, static_cast<WULong>(-1)); }
  // Asks the registry directly which type is stored, bypassing the class under test. 0xFFFF, which
  // matches none of the types used here, is the answer when the key cannot be opened.
  DWORD RawType(const char* name) {
    DWORD type = 0xFFFF;
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
      RegQueryValueExA(k, name, nullptr, &type, nullptr, nullptr);
      RegCloseKey(k);
    }
    return type;
  }

  std::string path;
  WRegistryKey key;
};

}  // namespace

TEST_F(RegistryKey, ValuesOfEveryTypeRoundTripThroughBuffers) {
  struct Case {
    const char* name;
    DWORD type;
    // Built with explicit lengths because the data contain zeros, at which a plain literal would
    // be cut. The multi-string, for example, has 3 + 1 + 3 + 1 + 1 = 9 bytes: two words, their
    // terminators and the closing zero.
    std::string bytes;
  } cases[] = {
      {"sz", REG_SZ, std::string("text\xe9\0", 6)},
      {"expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9)},
      {"binary", REG_BINARY, std::string("\x00\x01\xff\x7f\x00", 5)},
      {"dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
      {"bigendian", REG_DWORD_BIG_ENDIAN, std::string("\x12\x34\x56\x78", 4)},
      {"multi", REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
      {"qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"none", REG_NONE, std::string("\x00\x42", 2)},
      {"resources", REG_RESOURCE_LIST, std::string("\x01\x00\x00\x00", 4)},
      {"", REG_SZ, std::string("default\0", 8)},  // the key's default value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WBuffer data(static_cast<WULong>(c.bytes.size()), const_cast<char*>(c.bytes.data()));
    ASSERT_TRUE(key.SetValue(S(c.name), c.type, data));
    EXPECT_EQ(RawType(c.name), c.type);
    EXPECT_TRUE(key.HasValue(S(c.name), c.type));
    EXPECT_EQ(key.GetValueSize(S(c.name), c.type), c.bytes.size());
    WBuffer back = key.GetValue(S(c.name), c.type);
    EXPECT_EQ(back.GetSize(), c.bytes.size());
    // Comparing raw bytes also shows that %TEMP% comes back unexpanded and that the big-endian
    // number is not swapped.
    EXPECT_EQ(Bytes(back), c.bytes);
  }
  // An empty value reads as a null buffer; the type argument selects nothing.
  ASSERT_TRUE(key.SetValue(S("empty"), REG_BINARY, WBuffer()));
  EXPECT_TRUE(key.HasValue(S("empty"), REG_DWORD));
  EXPECT_EQ(key.GetValueSize(S("empty"), REG_BINARY), 0u);
  EXPECT_TRUE(key.GetValue(S("empty"), REG_BINARY).GetNull());
}

TEST_F(RegistryKey, StringValuesRoundTripThroughStrings) {
  const char* texts[] = {"plain", "with spaces and \xe4\xf6\xfc", "", "C:\\path\\file.txt"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(key.SetStringValue(S("s"), S(text)));
    EXPECT_EQ(RawType("s"), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(key.GetValueSize(S("s"), REG_SZ), strlen(text) + 1);  // with its terminator
    EXPECT_TRUE(key.HasStringValue(S("s")));
    WString back = key.GetStringValue(S("s"));
    // An empty text must not come back as a null string, because null is how a failed read is
    // reported.
    EXPECT_FALSE(back.GetNull());
    EXPECT_STREQ(back.GetAnsiText(), text);
    EXPECT_EQ(back.GetAnsiLength(), strlen(text));
  }
  // A null string is written as the empty text.
  ASSERT_TRUE(key.SetStringValue(S("n"), WString()));
  // The single byte is the terminator.
  EXPECT_EQ(key.GetValueSize(S("n"), REG_SZ), 1u);
  // A string value is also a buffer value, terminator included, and the reverse.
  ASSERT_TRUE(key.SetStringValue(S("s"), S("abc")));
  EXPECT_EQ(Bytes(key.GetValue(S("s"), REG_SZ)), std::string("abc\0", 4));
  ASSERT_TRUE(key.SetValue(S("b"), REG_SZ, WBuffer(S("xyz"), true)));
  EXPECT_STREQ(key.GetStringValue(S("b")).GetAnsiText(), "xyz");
}

// Reads values of several types as text. The text ends at the first zero or at the end of the
// data, whichever comes first: the six bytes of "ab\0cd\0" give "ab", the number bytes 41 42 00 00
// give "AB", and 300 bytes without a zero give all 300 characters.
TEST_F(RegistryKey, StringReadsEndWithinTheValue) {
  // Values stored without a terminating zero. Wine adds one to REG_SZ data itself (Windows may
  // not); binary data gets none, so there the library's own terminator is what ends the text.
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
    // Null means that the stored bytes are themselves the expected text.
    const char* text;
  } cases[] = {
      {"sz", REG_SZ, "abcd", "abcd"},
      {"binary", REG_BINARY, std::string(300, 'q'), nullptr},
      {"short", REG_BINARY, "xyz", "xyz"},
      {"embedded", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
      {"dword", REG_DWORD, std::string("\x41\x42\x00\x00", 4), "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WBuffer data(static_cast<WULong>(c.bytes.size()), const_cast<char*>(c.bytes.data()));
    ASSERT_TRUE(key.SetValue(S(c.name), c.type, data));
    WString text = key.GetStringValue(S(c.name));
    std::string expected = c.text ? c.text : c.bytes;
    EXPECT_EQ(std::string(text.GetAnsiText()), expected);
    EXPECT_EQ(text.GetAnsiLength(), expected.size());
  }
  // Enumeration gives the data as text under the same rule.
  WString name, value;
  // The loop finds the value by name, whatever its position. Without this flag the test would pass
  // unchecked if the value never turned up.
  bool seen = false;
  for (int i = 0; key.EnumerateValue(i, name, value); ++i) {
    if (strcmp(name.GetAnsiText(), "binary") != 0) continue;
    seen = true;
    EXPECT_EQ(std::string(value.GetAnsiText()), std::string(300, 'q'));
  }
  EXPECT_TRUE(seen);
}

TEST_F(RegistryKey, FailedReadsSetTheRegistryQueryError) {
  // Clearing the code first proves that it was set by the call that follows and is not left over
  // from an earlier one.
  SetLastError(0);
  EXPECT_TRUE(key.GetStringValue(S("missing")).GetNull());
  EXPECT_EQ(GetLastError(), kQueryError);
  SetLastError(0);
  EXPECT_TRUE(key.GetValue(S("missing"), REG_BINARY).GetNull());
  EXPECT_EQ(GetLastError(), kQueryError);
  SetLastError(0);
  // A size of 0 is also the answer for a value that exists but is empty, so here the last error is
  // what marks the failure.
  EXPECT_EQ(key.GetValueSize(S("missing"), REG_BINARY), 0u);
  EXPECT_EQ(GetLastError(), kQueryError);
  SetLastError(0);
  EXPECT_FALSE(key.HasValue(S("missing"), REG_SZ));
  EXPECT_EQ(GetLastError(), kQueryError);
  SetLastError(0);
  EXPECT_FALSE(key.HasStringValue(S("missing")));
  EXPECT_EQ(GetLastError(), kQueryError);
  // A key that is not open answers every read as failed.
  WRegistryKey closed;
  SetLastError(0);
  EXPECT_TRUE(closed.GetStringValue(S("x")).GetNull());
  EXPECT_EQ(GetLastError(), kQueryError);
  EXPECT_FALSE(closed.SetStringValue(S("x"), S("y")));
}

TEST_F(RegistryKey, EnumeratesSubkeysAndValues) {
  std::set<std::string> subkeys = {"alpha", "beta", "gamma"};
  for (const auto& s : subkeys) {
    WRegistryKey child;
    ASSERT_TRUE(child.Create(kHKCU, S((path + "\\" + s).c_str())));
  }
  std::set<std::string> found;
  WString name;
  int index = 0;
  // The index ends as the number of successful calls, so 3 means that enumeration failed first
  // just past the last subkey.
  for (; key.EnumerateSubkey(index, name); ++index) found.insert(name.GetAnsiText());
  EXPECT_EQ(index, 3);
  EXPECT_EQ(found, subkeys);
  EXPECT_FALSE(key.EnumerateSubkey(3, name));
  EXPECT_FALSE(key.EnumerateSubkey(-1, name));

  struct Value {
    const char* name;
    const char* text;
  } values[] = {{"first", "1"}, {"second", "a longer text value"}, {"third", ""}};
  for (const Value& v : values) ASSERT_TRUE(key.SetStringValue(S(v.name), S(v.text)));
  // Stored little-endian, the bytes are 59 5A 00 00, so reading them as text stops after "YZ".
  DWORD number = 0x00005A59;  // "YZ" and zeros
  ASSERT_TRUE(key.SetValue(S("number"), REG_DWORD, WBuffer(4, &number)));
  std::vector<std::pair<std::string, std::string>> listed;
  WString valueName, valueText;
  for (index = 0; key.EnumerateValue(index, valueName, valueText); ++index)
    listed.emplace_back(valueName.GetAnsiText(), valueText.GetAnsiText());
  EXPECT_EQ(index, 4);
  EXPECT_FALSE(key.EnumerateValue(4, valueName, valueText));
  typedef std::set<std::pair<std::string, std::string>> Pairs;
  Pairs expected = {
      {"first", "1"}, {"second", "a longer text value"}, {"third", ""}, {"number", "YZ"}};
  // Compared as sets because the test does not depend on the order of enumeration. The count above
  // catches a repeated entry, which a set would hide.
  EXPECT_EQ(Pairs(listed.begin(), listed.end()), expected);
}

TEST_F(RegistryKey, DeletesSubkeysAndValuesButNeverItself) {
  WRegistryKey child;
  ASSERT_TRUE(child.Create(kHKCU, S((path + "\\child").c_str())));
  // Gives up the handle so that this object no longer holds the subkey when it is deleted below.
  child.Close(false);
  ASSERT_TRUE(key.SetStringValue(S("v"), S("x")));

  // An empty name would name the open key itself.
  SetLastError(0);
  EXPECT_FALSE(key.Delete(S("")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(key.Delete(WString()));
  // A handle can outlive its key, so the one in key proves nothing. Opening the path afresh shows
  // that the key still exists.
  HKEY self;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &self), ERROR_SUCCESS);
  RegCloseKey(self);
  EXPECT_TRUE(key.HasStringValue(S("v")));

  EXPECT_TRUE(key.Delete(S("child")));
  WString name;
  EXPECT_FALSE(key.EnumerateSubkey(0, name));
  EXPECT_FALSE(key.Delete(S("child")));  // already gone

  EXPECT_TRUE(key.DeleteValue(S("v")));
  EXPECT_FALSE(key.HasStringValue(S("v")));
  EXPECT_FALSE(key.DeleteValue(S("v")));
}

TEST_F(RegistryKey, OpenCloseAndFlush) {
  WRegistryKey other;
  EXPECT_TRUE(other.Close(true));  // nothing held: true, nothing called
  EXPECT_FALSE(other.Open(kHKCU, S((path + "\\absent").c_str())));
  EXPECT_FALSE(other.Flush());
  ASSERT_TRUE(key.SetStringValue(S("shared"), S("seen")));
  ASSERT_TRUE(other.Open(kHKCU, S(path.c_str())));
  EXPECT_STREQ(other.GetStringValue(S("shared")).GetAnsiText(), "seen");
  EXPECT_TRUE(other.Flush());
  EXPECT_TRUE(other.Close(true));
  EXPECT_FALSE(other.HasStringValue(S("shared")));  // closed
  EXPECT_TRUE(other.Close(false));
  // Opening again while a key is held replaces it.
  ASSERT_TRUE(other.Create(kHKCU, S((path + "\\a").c_str())));
  ASSERT_TRUE(other.Open(kHKCU, S(path.c_str())));
  // The value exists only in the parent key. Finding it shows that Open really replaced the handle
  // to the subkey that Create had left.
  EXPECT_TRUE(other.HasStringValue(S("shared")));
}

TEST_F(RegistryKey, SavesAndLoadsHiveFiles) {
  vxtest::TempFolder folder;
  std::string file = folder.File("saved.hiv");
  ASSERT_TRUE(key.SetStringValue(S("name"), S("hive value")));
  // A nested key goes into the hive as well, to show that saving and loading cover the whole tree
  // and not just the top key's values.
  WRegistryKey sub;
  ASSERT_TRUE(sub.Create(kHKCU, S((path + "\\inner").c_str())));
  ASSERT_TRUE(sub.SetStringValue(S("deep"), S("42")));

  // Saving needs the backup privilege, which the call enables and then puts back as it was.
  bool before = PrivilegeEnabled(SE_BACKUP_NAME);
  EXPECT_FALSE(before);  // a process starts with it held but disabled
  ASSERT_TRUE(key.Save(S(file.c_str()))) << GetLastError();
  EXPECT_EQ(PrivilegeEnabled(SE_BACKUP_NAME), before);
  EXPECT_NE(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);

  // Wine mounts a hive below any key; Windows only below HKEY_USERS or HKEY_LOCAL_MACHINE.
  WRegistryKey parent;
  ASSERT_TRUE(parent.Create(kHKCU, S((path + "\\mount").c_str())));
  // Load mounts the file as a subkey of the open key, so the saved contents appear below
  // mount\loaded, with inner beneath it.
  ASSERT_TRUE(parent.Load(S("loaded"), S(file.c_str()))) << GetLastError();
  WRegistryKey loaded;
  ASSERT_TRUE(loaded.Open(kHKCU, S((path + "\\mount\\loaded").c_str())));
  EXPECT_STREQ(loaded.GetStringValue(S("name")).GetAnsiText(), "hive value");
  WRegistryKey deep;
  ASSERT_TRUE(deep.Open(kHKCU, S((path + "\\mount\\loaded\\inner").c_str())));
  EXPECT_STREQ(deep.GetStringValue(S("deep")).GetAnsiText(), "42");
  // Both handles into the hive have to be closed first, since Windows refuses to unload a hive
  // while a key inside it is open.
  deep.Close(false);
  loaded.Close(false);
  EXPECT_TRUE(parent.Unload(S("loaded"))) << GetLastError();
  EXPECT_FALSE(loaded.Open(kHKCU, S((path + "\\mount\\loaded").c_str())));
  EXPECT_FALSE(parent.Load(S("again"), S(folder.File("absent.hiv").c_str())));
}

TEST_F(RegistryKey, RestoreNeverClaimsASuccessItDidNotHave) {
  vxtest::TempFolder folder;
  std::string file = folder.File("restore.hiv");
  ASSERT_TRUE(key.SetStringValue(S("from"), S("file")));
  ASSERT_TRUE(key.Save(S(file.c_str())));
  WRegistryKey target;
  ASSERT_TRUE(target.Create(kHKCU, S((path + "\\target").c_str())));
  ASSERT_TRUE(target.SetStringValue(S("old"), S("kept")));
  // Cleared so that the code checked in the failing branch can only come from Restore.
  SetLastError(0);
  // Either outcome is accepted as long as the answer matches the key's contents: true needs the
  // file's value present and the old one gone, false needs the old value kept and nothing added
  // from the file.
  if (target.Restore(S(file.c_str()), false)) {
    // A real restore replaces the key's contents with the file's.
    EXPECT_STREQ(target.GetStringValue(S("from")).GetAnsiText(), "file");
    EXPECT_FALSE(target.HasStringValue(S("old")));
  } else {
    // Wine's RegRestoreKeyA is a stub that answers success and restores nothing, even for a
    // file that does not exist: the library reports that as not implemented.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    EXPECT_FALSE(target.HasStringValue(S("from")));
    EXPECT_TRUE(target.HasStringValue(S("old")));
  }
  // A file that does not exist has to be refused wherever the test runs.
  EXPECT_FALSE(target.Restore(S(folder.File("absent.hiv").c_str()), true));
}

TEST(RegistryKeyIdentity, ClassIdentity) {
  WRegistryKey key;
  EXPECT_STREQ(key.GetClassNameA(), "WRegistryKey");
  // The check takes a class id here and a class name below; both forms must agree on the identity.
  EXPECT_TRUE(key.IsDerivedFrom(WObject::ClassID()));
  EXPECT_TRUE(key.IsInstanceOf("WRegistryKey"));
}
