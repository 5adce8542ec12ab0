/*
 * Drives WFilePath with literal path texts and checks how it splits them into drive, directory,
 * name and extension, and how it puts them back together. Most tests walk a table of rows: a path
 * is built from the row, one operation runs, and the parts or the whole text are compared with the
 * expected strings. Later tests rely on the split pinned down first, since setters, part masks,
 * cleaning and resolving against a base all work on those four parts. Only the last test needs a
 * real file and the system search path; the others work on text alone.
 */
#include <gtest/gtest.h>
#include <vexmol/wfilepath.hpp>

#include <string>

#include "vxtest.hpp"

namespace {

// A part as text, "<null>" for an absent part.
std::string Text(const WString& s) { return s.GetNull() ? "<null>" : s.GetAnsiText(); }

// Text returns a std::string, so comparing with N compares characters, not addresses. A part that
// is empty but not null gives "" and fails against N, which keeps absent and empty parts apart.
const char* const N = "<null>";

}  // namespace

// The drive is a first character followed by a colon, or a UNC server with its share. The
// directory runs through the last separator of the rest, and the extension starts at the last dot
// after that. "a.b.c" therefore gives "a.b" and ".c". A dot that ends the text stays in the name,
// as in "name.", and so do "." and "..", while ".profile" is all extension with no name.
TEST(FilePath, SplitsThePathFormsWindowsKnows) {
  struct Case {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      // Drive paths.
      {"C:\\dir\\sub\\file.txt", "C:", "\\dir\\sub\\", "file", ".txt"},
      {"C:", "C:", N, N, N},
      {"C:\\", "C:", "\\", N, N},
      {"c:file.txt", "c:", N, "file", ".txt"},
      {"C:/dir/f.c", "C:", "/dir/", "f", ".c"},
      {"C:\\dir\\..\\x", "C:", "\\dir\\..\\", "x", N},
      // UNC paths.
      {"\\\\server\\share\\a\\b.c", "\\\\server\\share", "\\a\\", "b", ".c"},
      {"\\\\server\\share", "\\\\server\\share", N, N, N},
      {"\\\\server\\share\\", "\\\\server\\share", "\\", N, N},
      {"//server/share/x.y", "//server/share", "/", "x", ".y"},
      {"\\\\server", "\\\\server", N, N, N},  // no share: nothing past the text is read
      {"\\\\server\\", "\\\\server\\", N, N, N},
      {"\\\\", "\\\\", N, N, N},
      // Relative and rooted paths.
      {"file", N, N, "file", N},
      {"name.", N, N, "name.", N},
      {"a\\b.txt", N, "a\\", "b", ".txt"},
      {"\\x\\y", N, "\\x\\", "y", N},
      {"\\file", N, "\\", "file", N},
      {"dir.ext\\file", N, "dir.ext\\", "file", N},  // dots in directories never count
      {"a.b.c", N, N, "a.b", ".c"},
      {"a..b", N, N, "a.", ".b"},
      {".profile", N, N, N, ".profile"},
      {"dir\\.profile", N, "dir\\", N, ".profile"},
      {"C:.txt", "C:", N, N, ".txt"},
      // "." and "..".
      {".", N, N, ".", N},
      {"..", N, N, "..", N},
      {"..\\..\\up.h", N, "..\\..\\", "up", ".h"},
      {".\\here", N, ".\\", "here", N},
      {"dir\\.", N, "dir\\", ".", N},
      {"dir\\..", N, "dir\\", "..", N},
      // Malformed input.
      {"", N, N, N, N},
      {":", N, N, ":", N},
      {"C", N, N, "C", N},
      {"a:b:c", "a:", N, "b:c", N},
      {"\\", N, "\\", N, N},
      {"/", N, "/", N, N},
      {"C:\\\\\\", "C:", "\\\\\\", N, N},
      {"x\\", N, "x\\", N, N},
      {"...", N, N, "...", N},
      {"a.", N, N, "a.", N},
      {".\\", N, ".\\", N, N},
  };
  for (const Case& c : cases) {
    // Adds the row's path to failure messages, since all rows share the same check lines. The
    // checks are EXPECT, so one bad row does not hide the rest.
    SCOPED_TRACE(c.path);
    WFilePath p(c.path);
    EXPECT_EQ(Text(p.GetDrive()), c.drive);
    EXPECT_EQ(Text(p.GetDirectory()), c.directory);
    EXPECT_EQ(Text(p.GetFileName()), c.name);
    EXPECT_EQ(Text(p.GetExtension()), c.extension);
    // Every constructor splits the same way.
    WFilePath fromString(WString(c.path), false);
    EXPECT_EQ(Text(fromString.GetFileName()), c.name);
    WFilePath copied(p);
    EXPECT_EQ(Text(copied.GetDirectory()), c.directory);
  }
}

// Three extreme shapes: a very deep directory, a UNC server with no share, and a text made of dots
// alone.
TEST(FilePath, LongInput) {
  std::string path = "C:";
  for (int i = 0; i < 20000; ++i) path += "\\component";
  path += "\\name.ext";
  WFilePath p(path.c_str());
  EXPECT_EQ(Text(p.GetDrive()), "C:");
  // The path has 2 + 20000 * 10 + 9 = 200011 characters. Taking off "C:" (2) and "name.ext" (8)
  // leaves a directory of 200001, including its last backslash.
  EXPECT_EQ(p.GetDirectory().GetAnsiLength(), path.size() - 2 - 8);
  EXPECT_EQ(Text(p.GetFileName()), "name");
  EXPECT_EQ(Text(p.GetExtension()), ".ext");
  // This directory has no dot components and no doubled backslashes, so cleaning must leave the
  // length as it was.
  p.CleanDirectory();
  EXPECT_EQ(p.GetAnsiLength(), path.size());

  std::string server = "\\\\" + std::string(100000, 's');
  WFilePath unc(server.c_str());
  // Without a share the whole text counts as the drive, so no name is left.
  EXPECT_EQ(unc.GetDrive().GetAnsiLength(), server.size());
  EXPECT_TRUE(unc.GetFileName().GetNull());

  std::string dots(50000, '.');
  WFilePath d(dots.c_str());
  // The last dot ends the text and so cannot start an extension; all 50000 dots belong to the
  // name.
  EXPECT_EQ(d.GetFileName().GetAnsiLength(), dots.size());
  EXPECT_TRUE(d.GetExtension().GetNull());
}

// The parts must follow the text through each inherited way of changing it: appending, cutting,
// replacing and clearing. Parts left over from the earlier text would point at the wrong
// characters.
TEST(FilePath, ChangesOfTheTextSplitAgain) {
  WFilePath p("C:\\a\\b");
  EXPECT_TRUE(p.Concat(".txt"));
  EXPECT_EQ(Text(p.GetExtension()), ".txt");
  EXPECT_EQ(Text(p.GetFileName()), "b");
  // Keeps the first two characters, "C:", so the directory found before must become null.
  p.Truncate(2);
  EXPECT_EQ(Text(p.GetDrive()), "C:");
  EXPECT_TRUE(p.GetDirectory().GetNull());
  // A shorter text in the same storage: nothing after its end is read.
  WFilePath unc("\\\\server\\share\\dir\\f.txt");
  // Eight characters are the two backslashes and "server". The share is cut off, which turns the
  // remainder into a drive with nothing after it.
  unc.Truncate(8);
  EXPECT_EQ(Text(unc.GetDrive()), "\\\\server");
  EXPECT_TRUE(unc.GetDirectory().GetNull());
  EXPECT_TRUE(unc.GetFileName().GetNull());
  // A length of -1 takes the text up to its terminator, as the extension ".y" shows. The old drive
  // must disappear with the old text.
  p.CreateAnsi("x.y", static_cast<WULong>(-1));
  EXPECT_TRUE(p.GetDrive().GetNull());
  EXPECT_EQ(Text(p.GetExtension()), ".y");
  WFilePath q;
  q = p;
  EXPECT_EQ(Text(q.GetFileName()), "x");
  p.Clear();
  EXPECT_TRUE(p.GetFileName().GetNull());
  EXPECT_STREQ(q.GetClassNameA(), "WFilePath");
  EXPECT_TRUE(q.IsDerivedFrom("WString"));
}

// The setters supply missing punctuation: "doc" gains a dot, "D" a colon and "\new" a closing
// backslash. Punctuation already present is not doubled, and "rel/" counts as closed by its slash.
// An empty part removes the old one, so "C:\x\y.z" with an empty directory becomes "C:y.z".
TEST(FilePath, SetPartsKeepTheOthers) {
  struct Case {
    const char* path;
    int which;  // 1 drive, 2 directory, 4 name, 8 extension
    const char* part;
    const char* result;
  } cases[] = {
      {"a\\b.txt", 8, "doc", "a\\b.doc"},
      {"a\\b.txt", 8, ".doc", "a\\b.doc"},
      {"a\\b.txt", 8, "", "a\\b"},
      {"a\\b", 8, "c", "a\\b.c"},
      {"\\x\\y", 1, "D", "D:\\x\\y"},
      {"\\x\\y", 1, "D:", "D:\\x\\y"},
      {"C:\\x\\y", 1, "\\\\srv\\sh", "\\\\srv\\sh\\x\\y"},
      {"C:\\x\\y", 1, "", "\\x\\y"},
      {"C:\\x\\y.z", 2, "\\new", "C:\\new\\y.z"},
      {"C:\\x\\y.z", 2, "rel/", "C:rel/y.z"},
      {"C:\\x\\y.z", 2, "", "C:y.z"},
      {"C:\\x\\y.z", 4, "w", "C:\\x\\w.z"},
      {"C:\\x\\y.z", 4, "", "C:\\x\\.z"},
      {"C:", 4, "f", "C:f"},
      {"", 4, "f", "f"},
  };
  for (const Case& c : cases) {
    // The path alone would not identify a row, because several rows start from the same one.
    SCOPED_TRACE(testing::Message() << c.path << " " << c.which << " " << c.part);
    WFilePath p(c.path);
    WString part(c.part);
    switch (c.which) {
      case 1: EXPECT_TRUE(p.SetDrive(part)); break;
      case 2: EXPECT_TRUE(p.SetDirectory(part)); break;
      case 4: EXPECT_TRUE(p.SetFileName(part)); break;
      default: EXPECT_TRUE(p.SetExtension(part)); break;
    }
    EXPECT_STREQ(p.GetAnsiText(), c.result);
    // The result is split like a path made from its text.
    WFilePath fresh(c.result);
    // A right text with stale part positions would pass the check above; comparing with a fresh
    // object catches that.
    EXPECT_EQ(Text(p.GetDrive()), Text(fresh.GetDrive()));
    EXPECT_EQ(Text(p.GetDirectory()), Text(fresh.GetDirectory()));
    EXPECT_EQ(Text(p.GetFileName()), Text(fresh.GetFileName()));
    EXPECT_EQ(Text(p.GetExtension()), Text(fresh.GetExtension()));
  }
}

// The mask adds 1 for the drive, 2 for the directory, 4 for the name and 8 for the extension. The
// chosen parts are joined in path order with nothing put in for those left out: 9 is 1 + 8 and
// gives "C:.txt", and 0 gives an empty text.
TEST(FilePath, GetFileParts) {
  WFilePath p("C:\\dir\\f.txt");
  struct Case {
    unsigned parts;
    const char* text;
  } cases[] = {{15, "C:\\dir\\f.txt"}, {12, "f.txt"}, {3, "C:\\dir\\"}, {1, "C:"},
               {2, "\\dir\\"},        {4, "f"},     {8, ".txt"},     {0, ""},
               {9, "C:.txt"},         {6, "\\dir\\f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parts);
    EXPECT_STREQ(p.GetFileParts(c.parts).GetAnsiText(), c.text);
  }
  EXPECT_STREQ(p.GetAnsiText(), "C:\\dir\\f.txt");  // unchanged
  // With a UNC path the drive bit brings the server and share together.
  EXPECT_STREQ(WFilePath("\\\\srv\\share\\d\\n.e").GetFileParts(3).GetAnsiText(),
               "\\\\srv\\share\\d\\");

  WFilePath m;
  // MakePath completes the bare parts as the setters do, adding the colon, the closing backslash
  // and the dot.
  EXPECT_TRUE(m.MakePath("E", "top\\sub", "name", "ext", 0));
  EXPECT_STREQ(m.GetAnsiText(), "E:top\\sub\\name.ext");
  EXPECT_EQ(Text(m.GetDirectory()), "top\\sub\\");
  // The last argument is a mask of old parts that may stand in for null arguments. With 15 the
  // drive, directory and extension come from the previous text and the name is replaced.
  EXPECT_TRUE(m.MakePath(nullptr, nullptr, "other", nullptr, 15));
  EXPECT_STREQ(m.GetAnsiText(), "E:top\\sub\\other.ext");
  // Mask 1 lets only the old drive through, so the directory and extension are dropped although m
  // had both.
  EXPECT_TRUE(m.MakePath(nullptr, nullptr, "other", nullptr, 1));
  EXPECT_STREQ(m.GetAnsiText(), "E:other");
}

// Cleaning drops "." components and repeated backslashes, and lets ".." cancel the component
// before it. In "a\..\..\x\f" the first ".." cancels "a"; the second has nothing left to cancel
// and stays, giving "..\x\f". Components such as "..x" merely start with dots and are kept.
TEST(FilePath, CleanDirectory) {
  struct Case {
    const char* path;
    const char* cleaned;
  } cases[] = {
      {"\\a\\.\\b\\..\\c\\", "\\a\\c\\"},
      {"..\\x\\", "..\\x\\"},
      {"..\\..\\x\\", "..\\..\\x\\"},
      {"a\\..\\..\\x\\f", "..\\x\\f"},
      {"C:\\a\\\\\\b\\f.txt", "C:\\a\\b\\f.txt"},
      {"C:\\.\\.\\f", "C:\\f"},
      {".\\f.txt", "f.txt"},
      {"a\\b\\..\\..\\f", "f"},
      {"\\..x\\.y\\z", "\\..x\\.y\\z"},
      {"\\a/./b\\", "\\a/./b\\"},  // "/" is an ordinary character here
      {"\\\\srv\\sh\\a\\..\\b\\n.e", "\\\\srv\\sh\\b\\n.e"},
      {"D:f", "D:f"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WFilePath p(c.path);
    p.CleanDirectory();
    EXPECT_STREQ(p.GetAnsiText(), c.cleaned);
  }
}

TEST(FilePath, AbsolutePath) {
  struct Case {
    const char* path;
    const char* base;
    const char* result;
  } cases[] = {
      {"sub\\f.txt", "C:\\base\\", "C:\\base\\sub\\f.txt"},
      {"\\abs\\f", "C:\\base\\", "\\abs\\f"},
      {"D:\\x", "C:\\base\\", "D:\\x"},
      {"d:x", "D:\\base\\", "d:x"},  // drives compare with case
      {"C:x", "C:\\base\\", "C:\\base\\x"},
      {"..\\up\\f", "C:\\base\\deep\\", "C:\\base\\up\\f"},
      {".\\f", "\\\\srv\\sh\\dir\\file.ext", "\\\\srv\\sh\\dir\\f"},
      {"f", "rel\\", "rel\\f"},
      {"f", "", "f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " against " << c.base);
    WFilePath p(c.path);
    WFilePath absolute = p.GetAbsolutePath(WFilePath(c.base));
    EXPECT_STREQ(absolute.GetAnsiText(), c.result);
    // The result is a separate object, so the path it was asked of must keep its text.
    EXPECT_STREQ(p.GetAnsiText(), c.path);
  }
}

// Paths compare in cleaned form and without regard to case, so "C:\a\x\..\f" equals "C:\a\f". This
// differs from GetAbsolutePath, where "d:" and "D:" count as different drives.
TEST(FilePath, Equality) {
  struct Case {
    const char* a;
    const char* b;
    int equal;
  } cases[] = {
      {"C:\\a\\.\\b\\f.txt", "c:\\A\\B\\F.TXT", 1},
      {"C:\\a\\x\\..\\f", "C:\\a\\f", 1},
      {"C:\\a\\f", "C:\\b\\f", 0},
      {"C:\\a\\f", "D:\\a\\f", 0},
      {"", "", 1},
      {"f", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " == " << c.b);
    WFilePath a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.equal);
    EXPECT_STREQ(a.GetAnsiText(), c.a);  // the operands are not cleaned themselves
  }
}

TEST(FilePath, ExistsAndSearch) {
  vxtest::TempFolder folder;
  std::string file = folder.File("probe.txt");
  // CREATE_NEW fails if the file is already there, so success proves that this test made it.
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);

  WULong attributes = 0;
  // Exists also reports the attributes through the pointer; on failure it stores
  // INVALID_FILE_ATTRIBUTES there.
  EXPECT_TRUE(WFilePath(file.c_str()).Exists(&attributes));
  EXPECT_EQ(attributes, GetFileAttributesA(file.c_str()));
  EXPECT_TRUE(WFilePath(folder.Path().c_str()).Exists(&attributes));
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass this test too, so the bit means
  // something only together with the success checked above.
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(WFilePath(folder.File("missing.txt").c_str()).Exists(&attributes));
  EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(WFilePath().Exists(nullptr));

  // The system directory is on the default search path; only name and extension are used.
  char expected[MAX_PATH];
  // The expected path comes from the system, because the folder differs between installations.
  ASSERT_GT(SearchPathA(nullptr, "kernel32.dll", nullptr, MAX_PATH, expected, nullptr), 0u);
  WFilePath found = WFilePath("Z:\\nowhere\\kernel32.dll").Search();
  EXPECT_STREQ(found.GetAnsiText(), expected);
  EXPECT_EQ(Text(found.GetFileName()), "kernel32");
  EXPECT_TRUE(WFilePath("no-such-file-here.xyz").Search().GetEmpty());
  // A path that ends in a separator has neither name nor extension, so there is nothing to search
  // for.
  EXPECT_TRUE(WFilePath("C:\\dir\\").Search().GetEmpty());
}
