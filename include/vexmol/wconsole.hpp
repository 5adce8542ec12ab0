// The process's text console: creation, cursor, text, title, code page, buffer size, input
// modes, colours and the binding of the C standard streams.
#pragma once
#include "wcolor.hpp"
#include "wgeometry.hpp"
#include "wobject.hpp"
#include "wstring.hpp"

class VXM_API WConsole : public WObject {
  W_CLASS_IDENTITY(WConsole)
 public:
  WConsole();
  // Frees the process's console.
  virtual ~WConsole();

  // Allocates a console unless the process has one; true when the process has a console.
  WBool Create();
  WBool Destroy();

  WPoint GetCursorPosition();
  WBool SetCursorPosition(const WPoint& position);
  // Blanks the whole screen buffer with its current attribute; the cursor stays.
  WBool Clear();
  // Up to 512 characters of console input.
  WBool Read(WString& text);
  WBool Write(const WString& text);
  // Discards pending console input.
  WBool Flush();
  // true binds stdin, stdout and stderr to the console; false restores what they were.
  WBool RedirectSTDIO(WBool redirect);

  unsigned GetCodePage();
  WBool SetCodePage(unsigned codePage);
  WUShort GetMaximumColumns();
  WUShort GetMaximumRows();
  WUShort GetColumnCount();
  WUShort GetRowCount();
  WBool SetColumnCount(WUShort columns);
  WBool SetRowCount(WUShort rows);
  WBool GetCursorVisible();
  WUShort GetCursorSize();
  WBool SetCursorVisible(WBool visible);
  WBool SetCursorSize(WUShort percent);
  WString GetText();
  WBool SetText(const WString& text);

  // Console colours have components 0, 128 or 255 only; other colours are refused.
  WColor GetForeColor();
  WColor GetBackColor();
  WBool SetForeColor(const WColor& color);
  WBool SetBackColor(const WColor& color);

  WBool GetLineInput();
  WBool GetEchoInput();
  WBool SetLineInput(WBool on);
  WBool SetEchoInput(WBool on);

 private:
  WConsole(const WConsole&) = delete;
  WConsole& operator=(const WConsole&) = delete;
  WBool SetColorBits(const WColor& color, WBool background);
  WBool SetBufferExtent(WUShort n, WBool rows);
  WBool SetInputFlag(DWORD flag, WBool on);

  // What RedirectSTDIO(true) saved of each standard stream (input, output, error).
  struct SavedStream {
    int descriptor;   // a duplicate of the run-time's descriptor; -1 when it was not open
    HANDLE system;    // the process's standard handle
    bool sameHandle;  // the descriptor was that very handle (rebinding closes it)
  };

  WColor _backColor;
  WColor _foreColor;
  WBool _redirected;
  SavedStream _savedStreams[3];
};
