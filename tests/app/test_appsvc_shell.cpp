// Shell services of the application (file operations inside a temporary folder, programs,
// icons and file information), shutdown requests and the operating-system warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vexmol/wapplication.hpp>
#include <vexmol/wfilepath.hpp>
#include <vexmol/wicon.hpp>

#include "test_msgbox_support.hpp"

#include <shellapi.h>

namespace {

const unsigned long kQuiet = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;

void Write(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

std::string Read(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return "<missing>";
  std::string text;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
  fclose(file);
  return text;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(AppServicesShell, CopyMoveRenameAndDeleteFiles) {
  vxtest::TempFolder temp;
  std::string source = temp.File("first file.txt");
  Write(source, "contents");
  ASSERT_TRUE(CreateDirectoryA(temp.File("sub folder").c_str(), nullptr));

  bool aborted = true;
  std::string copied = temp.File("second file.txt");
  EXPECT_TRUE(
      WApplication::CopyFileA(source.c_str(), copied.c_str(), nullptr, kQuiet, nullptr, &aborted));
  EXPECT_FALSE(aborted);
  EXPECT_EQ(Read(copied), "contents");
  EXPECT_EQ(Read(source), "contents");

  std::string moved = temp.File("sub folder\\moved.txt");
  EXPECT_TRUE(
      WApplication::MoveFileA(copied.c_str(), moved.c_str(), nullptr, kQuiet, nullptr, nullptr));
  EXPECT_FALSE(Exists(copied));
  EXPECT_EQ(Read(moved), "contents");

  std::string renamed = temp.File("sub folder\\renamed.txt");
  EXPECT_TRUE(WApplication::RenameFile(moved.c_str(), renamed.c_str(), nullptr, kQuiet, "progress",
                                       nullptr));
  EXPECT_FALSE(Exists(moved));
  EXPECT_EQ(Read(renamed), "contents");

  EXPECT_TRUE(WApplication::DeleteFileA(renamed.c_str(), nullptr, kQuiet, nullptr, &aborted));
  EXPECT_FALSE(Exists(renamed));
  EXPECT_FALSE(aborted);

  // A missing source fails.
  EXPECT_FALSE(WApplication::CopyFileA(temp.File("missing.txt").c_str(), temp.File("x.txt").c_str(),
                                       nullptr, kQuiet, nullptr, nullptr));
  EXPECT_FALSE(Exists(temp.File("x.txt")));
}

TEST(AppServicesShell, WildcardSourcesCopyEveryMatch) {
  vxtest::TempFolder temp;
  Write(temp.File("a.txt"), "A");
  Write(temp.File("b.txt"), "B");
  Write(temp.File("c.dat"), "C");
  ASSERT_TRUE(CreateDirectoryA(temp.File("target").c_str(), nullptr));
  EXPECT_TRUE(WApplication::CopyFileA(temp.File("*.txt").c_str(), temp.File("target").c_str(),
                                      nullptr, kQuiet, nullptr, nullptr));
  EXPECT_EQ(Read(temp.File("target\\a.txt")), "A");
  EXPECT_EQ(Read(temp.File("target\\b.txt")), "B");
  EXPECT_FALSE(Exists(temp.File("target\\c.dat")));
  EXPECT_TRUE(WApplication::DeleteFileA(temp.File("target\\*.txt").c_str(), nullptr, kQuiet,
                                        nullptr, nullptr));
  EXPECT_FALSE(Exists(temp.File("target\\a.txt")));
}

TEST(AppServicesShell, FindsTheProgramOfAFile) {
  WString executable;
  EXPECT_TRUE(WApplication::FindExecutableA(vxtest::SelfPath().c_str(), executable));
  EXPECT_EQ(lstrcmpiA(executable.GetAnsiText(), vxtest::SelfPath().c_str()), 0)
      << executable.GetAnsiText();
  vxtest::TempFolder temp;
  EXPECT_FALSE(WApplication::FindExecutableA(temp.File("missing.exe").c_str(), executable));
}

// Writes its working directory into the file named by VX_TOUCH_FILE.
VXTEST_CHILD(appsvc_touch) {
  char target[MAX_PATH] = {}, directory[MAX_PATH] = {};
  GetEnvironmentVariableA("VX_TOUCH_FILE", target, sizeof(target));
  GetCurrentDirectoryA(sizeof(directory), directory);
  std::string line = std::string(directory) + "|" + GetCommandLineA();
  FILE* file = fopen(target, "wb");
  if (!file) return 1;
  fwrite(line.data(), 1, line.size(), file);
  fclose(file);
  return 0;
}

TEST(AppServicesShell, ExecuteStartsTheProgramInItsFolder) {
  vxtest::TempFolder temp;
  std::string touched = temp.File("touched.txt");
  SetEnvironmentVariableA("VX_TOUCH_FILE", touched.c_str());
  EXPECT_TRUE(WApplication::Execute(vxtest::SelfPath().c_str(), "open",
                                    "--vx-child=appsvc_touch extra", WESHidden, nullptr));
  ASSERT_TRUE(
      vxtest::PumpUntil([&] { return Read(touched).find('|') != std::string::npos; }, 30000));
  std::string line = Read(touched);
  std::string folder = vxtest::SelfFolder();
  folder.pop_back();  // the working directory has no trailing separator
  EXPECT_EQ(lstrcmpiA(line.substr(0, line.find('|')).c_str(), folder.c_str()), 0) << line;
  EXPECT_NE(line.find("--vx-child=appsvc_touch extra"), std::string::npos) << line;
  SetEnvironmentVariableA("VX_TOUCH_FILE", nullptr);
  EXPECT_FALSE(
      WApplication::Execute(temp.File("missing.exe").c_str(), "open", "", WESHidden, nullptr));
}

TEST(AppServicesShell, ExtractIcons) {
  std::string shell =
      std::string(WApplication::GetSystemDirectoryA().GetAnsiText()) + "\\shell32.dll";
  WIcon icon = WApplication::ExtractIconA(shell.c_str(), false, 0);
  ASSERT_NE(icon.GetHandle(), nullptr);
  DestroyIcon(icon.GetHandle());  // the icon value does not own it

  // Neither an executable nor an icon file: no icon (the system's answer 1 is no handle).
  vxtest::TempFolder temp;
  Write(temp.File("plain.txt"), "text");
  EXPECT_EQ(WApplication::ExtractIconA(temp.File("plain.txt").c_str(), false, 0).GetHandle(),
            nullptr);

  WIcon associated = WApplication::ExtractIconA(shell.c_str(), true, 0);
  ASSERT_NE(associated.GetHandle(), nullptr);
  DestroyIcon(associated.GetHandle());
  // A failing lookup answers no icon and leaves the caller's last error as it was. Wine
  // falls back to this program, which has no icons, and fails.
  SetLastError(1234);
  EXPECT_EQ(WApplication::ExtractIconA(temp.File("plain.txt").c_str(), true, 0).GetHandle(),
            nullptr);
  EXPECT_EQ(GetLastError(), 1234u);
}

TEST(AppServicesShell, ExecutableTypes) {
  vxtest::TempFolder temp;
  Write(temp.File("plain.txt"), "just text");
  std::string dos(128, '\0');
  dos[0] = 'M';
  dos[1] = 'Z';
  Write(temp.File("dos.com"), dos);
  std::string notepad =
      std::string(WApplication::GetSystemDirectoryA().GetAnsiText()) + "\\notepad.exe";
  struct Case {
    std::string file;
    WExecutableFileType type;
  } cases[] = {
      {vxtest::SelfPath(), WEFTConsole},  // the test programs are console programs
      {notepad, WEFTWindows},
      {temp.File("plain.txt"), WEFTNotExecutable},
      {temp.File("missing.exe"), WEFTNotExecutable},
      // Wine answers an MS-DOS program with the letters in the other order (0x4D5A), which
      // the rule does not take for "MZ"; Windows answers 0x5A4D and so 2.
      {temp.File("dos.com"), WEFTNotExecutable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WApplication::GetExecutableType(c.file.c_str()), c.type) << c.file;
}

TEST(AppServicesShell, FileTypesDisplayNamesAndAttributes) {
  vxtest::TempFolder temp;
  std::string report = temp.File("report.txt");
  Write(report, "x");
  EXPECT_NE(std::string(WApplication::GetFileDisplayName(report.c_str(), false, 0).GetAnsiText())
                .find("report"),
            std::string::npos);
  EXPECT_FALSE(WApplication::GetFileType(report.c_str(), false, 0).GetEmpty());
  // A file that does not exist is described from the given attributes only.
  std::string ghost = temp.File("ghost.vxq");
  EXPECT_TRUE(WApplication::GetFileDisplayName(ghost.c_str(), false, 0).GetEmpty());
  EXPECT_STREQ(
      WApplication::GetFileDisplayName(ghost.c_str(), true, FILE_ATTRIBUTE_NORMAL).GetAnsiText(),
      "ghost.vxq");
  EXPECT_FALSE(WApplication::GetFileType(ghost.c_str(), true, FILE_ATTRIBUTE_NORMAL).GetEmpty());

  EXPECT_NE(WApplication::GetFileAttributesA(temp.Path().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(WApplication::GetFileAttributesA(report.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(WApplication::GetFileAttributesA(ghost.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(AppServicesShell, ShutdownRequestForAnUnreachableMachineIsCancelled) {
  // Never the local machine: a request for a machine that does not exist. Windows refuses
  // it; Wine's system calls accept any request and do nothing. Either way the request is
  // withdrawn again at once.
  char machine[] = "\\\\vx-no-such-machine";
  char message[] = "vexmol test: no shutdown";
  WBool initiated = WApplication::InitiateSystemShutdownA(message, 600, false, false, machine);
  EXPECT_TRUE(initiated);  // Wine
  if (initiated) EXPECT_TRUE(WApplication::AbortSystemShutdownA(machine));
}

// ---- the operating-system warning
// -----------------------------------------------------------------

namespace {

// Answers the warning with the button and ends the process with 7 when it looks wrong.
int AnswerWarning(int button, WOSType type, const char* caption) {
  vxtest::ExpectDialogs expect;
  std::string expectedCaption = caption;
  msgboxtest::Answerer answerer([button, expectedCaption](HWND box) {
    std::string text = msgboxtest::TextOf(GetDlgItem(box, 0xFFFF));
    if (msgboxtest::TextOf(box) != expectedCaption || text != "Printing ... Continue?" ||
        !GetDlgItem(box, IDYES) || !GetDlgItem(box, IDNO)) {
      fprintf(stderr, "caption [%s] text [%s]\n", msgboxtest::TextOf(box).c_str(), text.c_str());
      ExitProcess(7);
    }
    PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
  });
  char text[] = "Printing";
  WApplication::MultiOSWarning(type, text);
  return answerer.Join().found ? 0 : 8;
}

}  // namespace

VXTEST_CHILD(appsvc_warning_yes) {
  return AnswerWarning(IDYES, WOSWin32s, "This functionality not implemented under Win32s");
}

VXTEST_CHILD(appsvc_warning_no) {
  AnswerWarning(IDNO, WOSWindows16, "This functionality not implemented under 16-bit Windows");
  return 9;  // not reached: No ends the process
}

VXTEST_CHILD(appsvc_warning_other) {
  return AnswerWarning(IDYES, static_cast<WOSType>(9), "This functionality not implemented under ");
}

TEST(AppServicesShell, OperatingSystemWarningContinuesOrEndsTheProcess) {
  EXPECT_EQ(vxtest::RunChild("appsvc_warning_yes"), 0u);
  EXPECT_EQ(vxtest::RunChild("appsvc_warning_no"), 0xC000013Au);
  EXPECT_EQ(vxtest::RunChild("appsvc_warning_other"), 0u);
}
