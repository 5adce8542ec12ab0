#include <gtest/gtest.h>
#include <vexmol/werror.hpp>

#include <stdio.h>

#include <string>

#include "vxtest.hpp"

namespace {

// The system's own text for a code, asked the way a client would.
std::string SystemText(DWORD code) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = n && text ? std::string(text) : std::string();
  if (text) LocalFree(text);
  return result;
}

std::string ReadBinary(const std::string& path) {
  std::string content;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return content;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) content.append(buffer, n);
  fclose(f);
  return content;
}

// What a text-mode stream writes for the text.
std::string AsWritten(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string LogLine(long line, const char* file, const std::string& text) {
  char head[64];
  snprintf(head, sizeof(head), "Line #%ld, File ", line);
  return AsWritten(std::string(head) + file + ": Last Error - " + text + "\n");
}

struct LogFileReset {
  ~LogFileReset() { WError::SetErrorLogFile(nullptr); }
};

}  // namespace

TEST(Error, LibraryCodesHaveTheirStringTableTexts) {
  struct Row {
    WULong code;
    const char* text;
  } rows[] = {
      {WErrorWindowCreateFailed, "The window could not successfully be created."},
      {WErrorWindowAlreadyCreated, "The window has already been created."},
      {WErrorUserEventNotPosted, "The user event could not be posted."},
      {WErrorWindowNotCreated, "The window has not been created or has already been destroyed."},
      {WErrorInvalidTargetWindow, "The target window specified was invalid."},
      {WErrorDragNotStarted, "The drag-and-drop operation could not be started."},
      {WErrorRegistryQueryFailed, "The registry query was unsuccessful."},
      {WErrorPrintJobNotAborted,
       "The printer still holds a print job the system did not abort; print on a new printer "
       "canvas."},
  };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rows[i].code, 0x20000001UL + i);
  for (const Row& row : rows) {
    WError::SetLastError(row.code);
    EXPECT_EQ(WError::GetLastError(), row.code);
    WErrorStruct s;
    WError::GetLastError(s);
    EXPECT_EQ(s.code, row.code);
    EXPECT_STREQ(s.message.GetAnsiText(), row.text);
    EXPECT_EQ(GetLastError(), row.code);  // describing it left it in place
  }
  // The same entries from any code of the range, by its low 16 bits.
  WErrorStruct other;
  WError::GetMessageText(0x2ABC0005UL, other);
  EXPECT_STREQ(other.message.GetAnsiText(), "The target window specified was invalid.");
  // A library-range code without an entry has an empty text.
  WErrorStruct none;
  none.message = WString("stale");
  WError::GetMessageText(0x20000999UL, none);
  EXPECT_EQ(none.code, 0x20000999UL);
  EXPECT_STREQ(none.message.GetAnsiText(), "");
  SetLastError(0);
}

TEST(Error, SystemCodesHaveTheSystemTexts) {
  // 5: access denied; 2: file not found; 87: invalid parameter. 193 (bad executable format)
  // carries a %1 insert, which must not make the lookup fail.
  for (DWORD code : {5UL, 2UL, 87UL, 193UL}) {
    std::string expected = SystemText(code);
    ASSERT_FALSE(expected.empty()) << code;
    WError::SetLastError(code);
    WErrorStruct s;
    WError::GetLastError(s);
    EXPECT_EQ(s.code, code);
    EXPECT_EQ(std::string(s.message.GetAnsiText()), expected) << code;
    EXPECT_EQ(GetLastError(), code);  // not overwritten by the lookup
  }
  ASSERT_NE(SystemText(193).find("%1"), std::string::npos)
      << "Wine's text for 193 has no insert any more; pick another code";

  // A code the system has no text for leaves the message as it was.
  WErrorStruct s;
  s.message = WString("kept");
  WError::GetMessageText(0x0FFFFFF0UL, s);
  EXPECT_EQ(s.code, 0x0FFFFFF0UL);
  EXPECT_STREQ(s.message.GetAnsiText(), "kept");
  SetLastError(0);
}

TEST(Error, ErrorLogFileLinesAndLastLoggedCode) {
  LogFileReset reset;
  vxtest::TempFolder folder;
  std::string path = folder.File("errors.log");

  // Without a log nothing happens to the pending value.
  WError::SetErrorLogFile(nullptr);
  SetLastError(5);
  WError::UpdateErrorLogFile("source.cpp", 10);
  EXPECT_EQ(GetLastError(), 5u);

  WError::SetErrorLogFile(path.c_str());
  SetLastError(0);
  WError::UpdateErrorLogFile("nothing.cpp", 1);  // no pending error: no line
  SetLastError(5);
  WError::UpdateErrorLogFile("source.cpp", 10);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(WError::GetLastError(), 5u);  // the last logged code
  EXPECT_TRUE(WError::IsError());         // true: the thread's value is 0

  WError::SetLastError(WErrorRegistryQueryFailed);
  EXPECT_FALSE(WError::IsError());
  WError::UpdateErrorLogFile(nullptr, -3);  // a null file text is written as empty
  EXPECT_EQ(WError::GetLastError(), WErrorRegistryQueryFailed);

  std::string expected = LogLine(10, "source.cpp", SystemText(5)) +
                         LogLine(-3, "", "The registry query was unsuccessful.");
  EXPECT_EQ(ReadBinary(path), expected);  // flushed after each line

  // A new file empties the old one's replacement; closing keeps what was written.
  WError::SetErrorLogFile(path.c_str());
  EXPECT_EQ(ReadBinary(path), "");
  SetLastError(2);
  WError::UpdateErrorLogFile("again.cpp", 7);
  WError::SetErrorLogFile(nullptr);
  EXPECT_EQ(ReadBinary(path), LogLine(7, "again.cpp", SystemText(2)));
  SetLastError(2);
  WError::UpdateErrorLogFile("closed.cpp", 8);  // closed: nothing written, value kept
  EXPECT_EQ(GetLastError(), 2u);
  EXPECT_EQ(ReadBinary(path), LogLine(7, "again.cpp", SystemText(2)));

  // A file that cannot be opened leaves no log open.
  WError::SetErrorLogFile(folder.File("no-such-folder\\x.log").c_str());
  SetLastError(5);
  WError::UpdateErrorLogFile("lost.cpp", 1);
  EXPECT_EQ(GetLastError(), 5u);
  SetLastError(0);
}

TEST(Error, ClassName) {
  WError error;
  EXPECT_STREQ(error.GetClassNameA(), "WError");
}
