// Message boxes.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vexmol/wmemory.hpp>
#include <vexmol/wmsgbox.hpp>
#include <vexmol/wtrace.hpp>
#include <vexmol/wwindow.hpp>

#include "vxinternal.hpp"

W_CLASS_IMPLEMENT(WMessageBox, WObject)

namespace {

// Beyond this many characters the text is not doubled again: what fits is shown.
const WULong kTextMaximum = 0x01000000UL;

// A block of formatted text from the library's heap; the destructor frees it.
class FormattedText {
 public:
  FormattedText(const char* format, va_list args) : _text(nullptr) { Format(format, args); }
  ~FormattedText() {
    if (_text) WMemory::Deallocate(_text, true);
  }
  FormattedText(const FormattedText&) = delete;
  FormattedText& operator=(const FormattedText&) = delete;

  // Null only when no memory could be had.
  const char* Text() const { return _text; }

 private:
  // The first buffer is as long as the format; it doubles while the formatter fails or
  // leaves fewer than two characters free. Every pass formats from a fresh copy of the
  // arguments. A failure that the formatter's own size count confirms (an argument it
  // cannot convert) stops the doubling, and so does the size limit: the text is then what
  // the last pass wrote, terminated.
  void Format(const char* format, va_list args) {
    WULong size = format ? static_cast<WULong>(::strlen(format)) : 0;
    if (size == 0) {
      _text = static_cast<char*>(WMemory::Allocate(1, true));
      if (_text) _text[0] = '\0';
      return;
    }
    for (;;) {
      char* buffer = static_cast<char*>(WMemory::Allocate(size, true));
      if (!buffer) return;
      // A failing pass leaves the rest unwritten.
      ::memset(buffer, 0, size);
      va_list pass;
      va_copy(pass, args);
      int written = ::_vsnprintf(buffer, size, format, pass);
      va_end(pass);
      if (written >= 0 && size - static_cast<WULong>(written) >= 2) {
        _text = buffer;
        return;
      }
      bool persistent = false;
      if (written < 0) {
        va_list count;
        va_copy(count, args);
        persistent = ::_vscprintf(format, count) < 0;
        va_end(count);
      }
      if (persistent || size >= kTextMaximum) {
        buffer[size - 1] = '\0';
        _text = buffer;
        return;
      }
      WMemory::Deallocate(buffer, true);
      size = size > kTextMaximum / 2 ? kTextMaximum : size * 2;
    }
  }

  char* _text;
};

HWND UsableOwner(WWindow* owner) {
  if (!owner) return nullptr;
  HWND handle = owner->GetHandle();
  if (!handle || !::IsWindow(handle)) return nullptr;
  if (!::IsWindowVisible(handle) || !::IsWindowEnabled(handle)) return nullptr;
  return handle;
}

}  // namespace

WMessageBoxReturn WMessageBox::DoMessage(WWindow* owner, WStyle style, const char* text,
                                         const char* caption) {
  W_TRACE_SCOPE(
      "WMessageBoxReturn WMessageBox::DoMessage(WWindow*, WStyle, const char*, const char*)");
  HWND ownerHandle = UsableOwner(owner);
  VxModalFocus focus;
  int answer = ::MessageBoxA(ownerHandle, text, caption, static_cast<UINT>(style));
  focus.Restore();
  if (answer >= IDOK && answer <= WMBRHelp) return static_cast<WMessageBoxReturn>(answer);
  return WMBROther;
}

WMessageBoxReturn WMessageBox::DoMessage(WWindow* owner, WMessageBoxLevel level,
                                         WMessageBoxButton buttons, const char* text,
                                         const char* caption,
                                         WMessageBoxDefaultButton defaultButton,
                                         WMessageBoxAttribute attribute) {
  return DoMessage(owner, static_cast<WStyle>(level | buttons | defaultButton | attribute), text,
                   caption);
}

WMessageBoxReturn WMessageBox::Message(WWindow* owner, WStyle style, const char* caption,
                                       const char* text) {
  return DoMessage(owner, style, text, caption);
}

WMessageBoxReturn WMessageBox::Message(WWindow* owner, WMessageBoxLevel level,
                                       WMessageBoxButton buttons, const char* caption,
                                       const char* text, WMessageBoxDefaultButton defaultButton,
                                       WMessageBoxAttribute attribute) {
  return DoMessage(owner, level, buttons, text, caption, defaultButton, attribute);
}

WMessageBoxReturn WMessageBox::Messagef(WWindow* owner, WStyle style, const char* caption,
                                        const char* format, ...) {
  W_TRACE_SCOPE(
      "WMessageBoxReturn WMessageBox::Messagef(WWindow*, WStyle, const char*, const char*, ...)");
  va_list args;
  va_start(args, format);
  FormattedText text(format, args);
  va_end(args);
  if (!text.Text()) return WMBROther;
  return DoMessage(owner, style, text.Text(), caption);
}

WMessageBoxReturn WMessageBox::Messagef(WWindow* owner, WMessageBoxLevel level,
                                        WMessageBoxButton buttons, const char* caption,
                                        const char* format, ...) {
  W_TRACE_SCOPE(
      "WMessageBoxReturn WMessageBox::Messagef(WWindow*, WMessageBoxLevel, WMessageBoxButton, "
      "const char*, const char*, ...)");
  va_list args;
  va_start(args, format);
  FormattedText text(format, args);
  va_end(args);
  if (!text.Text()) return WMBROther;
  return DoMessage(owner, static_cast<WStyle>(level | buttons | MB_TASKMODAL), text.Text(),
                   caption);
}

void WMessageBox::Info(WWindow* owner, const char* caption, const char* format, ...) {
  W_TRACE_SCOPE("void WMessageBox::Info(WWindow*, const char*, const char*, ...)");
  va_list args;
  va_start(args, format);
  FormattedText text(format, args);
  va_end(args);
  if (!text.Text()) return;
  DoMessage(owner, MB_ICONINFORMATION | MB_SETFOREGROUND, text.Text(), caption);
}
