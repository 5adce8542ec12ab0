// The file dialogs: the record, the filter string, the list of chosen files and the relabelled
// default button.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <vexmol/wapplication.hpp>
#include <vexmol/wfiledlg.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include "vxcommdlg.hpp"

W_CLASS_IMPLEMENT(WFileDialog, WCommonDialog)

namespace {

const WFileFilter g_defaultFilters[] = {{"All Files", "*.*"}, {nullptr, nullptr}};
const DWORD g_recordSize = 76;  // the record without the later reserved fields
// The smallest size PackOFN gives the file name buffer; a larger nMaxFile in the record is kept.
const DWORD g_leastBuffer = 520;
// The system button class's procedure, saved by every dialog that relabels its button.
WNDPROC g_buttonProcedure = nullptr;

}  // namespace

// The file list starts with one empty slot. From here on _files has _fileCount slots, at least
// one, and a slot may be null.
WFileDialog::WFileDialog()
    : _record(nullptr), _filters(g_defaultFilters), _fileCount(1), _files(nullptr) {
  W_TRACE_SCOPE("WFileDialog::WFileDialog()");
  _files = static_cast<WFilePath**>(WMemory::Allocate(sizeof(WFilePath*), false));
  if (_files) _files[0] = nullptr;
  _record = static_cast<OPENFILENAMEA*>(WMemory::Allocate(sizeof(OPENFILENAMEA), false));
  if (!_record) return;
  memset(_record, 0, sizeof(OPENFILENAMEA));
  _record->lStructSize = g_recordSize;
  _record->Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK;
  // This flag decides more than the look: the separator between several names and the window the
  // hook takes for the dialog both depend on it.
  if (WApplication::OSType() == WOSWindows95) _record->Flags |= OFN_EXPLORER;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->lpfnHook = &WFileDlgHook;
}

WFileDialog::~WFileDialog() {
  W_TRACE_SCOPE("WFileDialog::~WFileDialog()");
  _title.Clear();
  if (_record) {
    // The second argument matches the one given to Allocate: true for the filter and file buffers,
    // false for the record and the list. The title and directory pointers in the record are
    // borrowed from members and not freed here.
    if (_record->lpstrFilter) WMemory::Deallocate(const_cast<char*>(_record->lpstrFilter), true);
    if (_record->lpstrFile) WMemory::Deallocate(_record->lpstrFile, true);
    WMemory::Deallocate(_record, false);
    _record = nullptr;
  }
  if (_files) {
    // The list owns its paths. Deleting an empty slot does nothing.
    for (WULong i = 0; i < _fileCount; ++i) delete _files[i];
    WMemory::Deallocate(_files, false);
    _files = nullptr;
  }
}

const WFileFilter* WFileDialog::GetDefaultFilterList() { return g_defaultFilters; }

// Shared by both prompts, which differ only in the system function called. A record that cannot be
// packed ends the prompt before any dialog or event.
WBool WFileDialog::Run(WBool save) {
  OPENFILENAMEA* record = static_cast<OPENFILENAMEA*>(PackOFN());
  if (!record) return false;
  BOOL ok = VxRunModalDialog(save ? ::GetSaveFileNameA : ::GetOpenFileNameA, record);
  return UnpackOFN(ok != FALSE);
}

WBool WFileDialog::PromptForOpen() {
  W_TRACE_SCOPE("WBool WFileDialog::PromptForOpen()");
  return Run(false);
}

WBool WFileDialog::PromptForSave() {
  W_TRACE_SCOPE("WBool WFileDialog::PromptForSave()");
  return Run(true);
}

WBool WFileDialog::PromptForOpen(WWindow* owner, const WChar* fileName, const WChar* title,
                                 const WFileFilter* filters) {
  SetOwner(owner);
  SetTitle(title);
  // A null name becomes an empty path, which clears what an earlier prompt left in slot 0.
  SetFilePath(WFilePath(fileName ? fileName : ""), 0);
  SetFilterList(filters);
  return PromptForOpen();
}

WBool WFileDialog::PromptForSave(WWindow* owner, const WChar* fileName, const WChar* title,
                                 const WFileFilter* filters) {
  SetOwner(owner);
  SetTitle(title);
  SetFilePath(WFilePath(fileName ? fileName : ""), 0);
  SetFilterList(filters);
  return PromptForSave();
}

const WFileFilter* WFileDialog::GetFilterList() const { return _filters; }

// The array is kept by pointer, not copied, so it must stay alive while the dialog object uses it.
// Null means no filter.
WBool WFileDialog::SetFilterList(const WFileFilter* filters) {
  // PackOFN builds the packed string only when there is none, so the old one has to go for the new
  // filters to be seen. Changing the array in place without calling this has no effect once it is
  // packed.
  if (_record && _record->lpstrFilter) {
    WMemory::Deallocate(const_cast<char*>(_record->lpstrFilter), true);
    _record->lpstrFilter = nullptr;
  }
  _filters = filters;
  return true;
}

// An index past the end and an empty slot both give an empty path.
WFilePath WFileDialog::GetFilePath(WULong index) const {
  if (!_files || index >= _fileCount || !_files[index]) return WFilePath();
  return *_files[index];
}

WBool WFileDialog::SetFilePath(const WFilePath& path, WULong index) {
  W_TRACE_SCOPE("WBool WFileDialog::SetFilePath(const WFilePath&, WULong)");
  // A second file makes sense only with multiple selection, so any index above 0 turns it on.
  if (index > 0) SetMultiSelect(true);
  // Grows the list just far enough: index 4 in a list of one makes five slots, with 1 to 3 left
  // empty.
  if (index >= _fileCount && !SetFileCount(index + 1)) return false;
  if (!_files) return false;
  WFilePath* copy = new WFilePath(path);
  if (!copy) return false;
  delete _files[index];
  _files[index] = copy;
  return true;
}

WULong WFileDialog::GetFileCount() const { return _fileCount; }

WBool WFileDialog::SetFileCount(WULong count) {
  W_TRACE_SCOPE("WBool WFileDialog::SetFileCount(WULong)");
  // Keeps the rule that slot 0 exists, which PackOFN and the single-file case rely on.
  if (count == 0) count = 1;
  if (count != _fileCount || !_files) {
    // Keeps the size below from overflowing with 4-byte pointers: 0x3FFFFFFF * 4 = 0xFFFFFFFC
    // still fits in 32 bits.
    if (count > 0x3FFFFFFF) return false;
    WFilePath** list =
        static_cast<WFilePath**>(WMemory::Allocate(count * sizeof(WFilePath*), false));
    // The old list is still untouched here, so a failed allocation loses no paths.
    if (!list) return false;
    memset(list, 0, count * sizeof(WFilePath*));
    if (_files) {
      // Paths are moved by pointer and the surplus is deleted. Going from 3 slots to 1 keeps slot
      // 0 and deletes 1 and 2; slots added by growing stay null.
      for (WULong i = 0; i < _fileCount; ++i) {
        if (i < count)
          list[i] = _files[i];
        else
          delete _files[i];
      }
      WMemory::Deallocate(_files, false);
    }
    _files = list;
    _fileCount = count;
  }
  if (count > 1 && !GetMultiSelect()) ChangeStyle(OFN_ALLOWMULTISELECT, true);
  return _fileCount == count && _files != nullptr;
}

WBool WFileDialog::GetMultiSelect() const {
  return _record && (_record->Flags & OFN_ALLOWMULTISELECT) != 0;
}

WBool WFileDialog::SetMultiSelect(WBool on) {
  ChangeStyle(OFN_ALLOWMULTISELECT, on);
  // Turning multiple selection off also cuts the list to its first path.
  if (!on) SetFileCount(1);
  return true;
}

WString WFileDialog::GetInitialDirectory() const { return _initialDirectory; }

WBool WFileDialog::SetInitialDirectory(const WString& directory) {
  _initialDirectory.Create(directory, true);
  return true;
}

WString WFileDialog::GetButtonLabel() const { return _buttonLabel; }

WBool WFileDialog::SetButtonLabel(const WChar* label) {
  if (label)
    _buttonLabel.Create(WString(label), true);
  else
    _buttonLabel.Clear();
  return true;
}

WFDStyle WFileDialog::GetStyle() const { return _record ? _record->Flags : 0; }

// Replaces all the flags, including the ones set by the constructor, and adds only the hook flag
// back. ChangeStyle alters single bits.
WBool WFileDialog::SetStyle(WFDStyle style) {
  return VxSetRecordStyle(_record, style, OFN_ENABLEHOOK);
}

WBool WFileDialog::ChangeStyle(WFDStyle bits, WBool on) {
  return VxChangeRecordStyle(_record, bits, on);
}

// The preset names in the file buffer. Names that do not fit with their separators and the closing
// NULs are left out; the buffer is never overrun.
void WFileDialog::PackFileText() {
  char* buffer = _record->lpstrFile;
  const size_t size = _record->nMaxFile;
  // Two NULs make the buffer valid both as an empty string and as an empty list, whatever is left
  // from the previous run.
  memset(buffer, 0, 2);
  if (!GetMultiSelect()) {
    WFilePath first = GetFilePath(0);
    const char* text = first.GetNull() ? "" : first.GetAnsiText();
    size_t length = strlen(text);
    // A name that is too long is left out whole rather than cut, and the buffer stays empty.
    if (length + 2 <= size) memcpy(buffer, text, length + 1);
    return;
  }
  const char separator = (_record->Flags & OFN_EXPLORER) ? '\0' : ' ';
  size_t used = 0;
  for (WULong i = 0; i < _fileCount; ++i) {
    if (!_files[i]) continue;
    WString name = _files[i]->GetFileParts(12);
    const char* text = name.GetNull() ? "" : name.GetAnsiText();
    size_t length = strlen(text);
    // With "a.txt" and "b.txt", the first fills 0 to 4 and used becomes 5. The second starts at 6,
    // the separator goes to 5, used becomes 11 and the closing NULs go to 11 and 12, so 13 bytes
    // are needed.
    size_t start = used ? used + 1 : 0;
    if (start + length + 2 > size) break;
    if (used) buffer[used] = separator;
    memcpy(buffer + start, text, length);
    used = start + length;
    // The list is closed after each name, so it is complete wherever the loop stops.
    buffer[used] = buffer[used + 1] = '\0';
  }
}

void* WFileDialog::PackOFN() {
  W_TRACE_SCOPE("void* WFileDialog::PackOFN()");
  if (!_record) return nullptr;
  _record->hwndOwner = PackOwner();
  if (_templateID.GetID()) {
    _record->Flags |= OFN_ENABLETEMPLATE;
    _record->hInstance = PackTemplate(&_record->lpTemplateName);
  }
  // The buffer is allocated on the first run and reused until the destructor frees it.
  if (!_record->lpstrFile) {
    if (_record->nMaxFile < g_leastBuffer) _record->nMaxFile = g_leastBuffer;
    _record->lpstrFile = static_cast<char*>(WMemory::Allocate(_record->nMaxFile, true));
    // Keeps the size in step with the missing buffer. PackFileText is then skipped, and UnpackOFN
    // treats the run as having no files.
    if (!_record->lpstrFile) _record->nMaxFile = 0;
  }
  if (_filters && !_record->lpstrFilter) {
    // Starts at 1 for the NUL that ends the whole list. The default filter needs 1 + 9 + 3 + 2 =
    // 15 bytes: both strings, a NUL after each, and the final one.
    size_t size = 1;
    const WFileFilter* f;
    for (f = _filters; f->description && f->pattern; ++f)
      size += strlen(f->description) + strlen(f->pattern) + 2;
    char* packed = static_cast<char*>(WMemory::Allocate(size, true));
    if (packed) {
      char* p = packed;
      for (f = _filters; f->description && f->pattern; ++f) {
        size_t a = strlen(f->description) + 1, b = strlen(f->pattern) + 1;
        memcpy(p, f->description, a);
        memcpy(p + a, f->pattern, b);
        p += a + b;
      }
      *p = '\0';
      _record->lpstrFilter = packed;
    }
  }
  // Borrowed from _title, so the title must not change while the dialog runs; UnpackOFN clears the
  // pointer again.
  _record->lpstrTitle = _title.GetEmpty() ? nullptr : _title.GetAnsiText();
  // If the first path has a directory, that replaces the initial directory and only the name stays
  // in slot 0. This must come before PackFileText and before lpstrInitialDir is set, since both
  // use the results.
  if (_files && _files[0]) {
    WString directory = _files[0]->GetFileParts(3);
    if (!directory.GetEmpty()) {
      _initialDirectory.Create(directory, true);
      WFilePath name(_files[0]->GetFileParts(12), true);
      *_files[0] = name;
    }
  }
  if (_record->lpstrFile) PackFileText();
  _record->lpstrInitialDir =
      _initialDirectory.GetEmpty() ? nullptr : _initialDirectory.GetAnsiText();
  // Set again on each run because the style methods can change the flags in between, and the hook
  // needs the object's address as well as the flag.
  _record->lpfnHook = &WFileDlgHook;
  _record->lCustData = reinterpret_cast<LPARAM>(this);
  _record->Flags |= OFN_ENABLEHOOK;
  return _record;
}

WBool WFileDialog::UnpackOFN(WBool ok) {
  W_TRACE_SCOPE("WBool WFileDialog::UnpackOFN(WBool)");
  if (_record) {
    const char* text = _record->lpstrFile ? _record->lpstrFile : "";
    // After a cancel or a failure the earlier paths are dropped too, leaving one empty path.
    if (!ok || !_record->lpstrFile) {
      SetFileCount(1);
      SetFilePath(WFilePath(), 0);
    } else {
      // Several files come as the folder and the names, after the folder a space (old-style dialog)
      // or a NUL (Explorer style); one file as its full path, spaces and all.
      WORD offset = _record->nFileOffset;
      const bool explorer = (_record->Flags & OFN_EXPLORER) != 0;
      // The character before the first name tells the cases apart. "C:\dir\a.txt" has offset 7 and
      // a backslash at 6, so it is one file; with a NUL at 6 it is a folder followed by names. An
      // offset out of range counts as one file.
      char separator = offset > 0 && offset < _record->nMaxFile ? text[offset - 1] : '\\';
      const bool several =
          GetMultiSelect() && (separator == '\0' || (separator == ' ' && !explorer));
      if (!several) {
        SetFileCount(1);
        SetFilePath(WFilePath(text), 0);
      } else {
        // offset is at least 1 here, because an offset of 0 was given the backslash above and took
        // the other branch.
        std::string directory(text, offset - 1);
        // The folder of a drive's root ends in a backslash already; without this step "C:\" and
        // "a.txt" would be joined with two.
        if (!directory.empty() && directory.back() == '\\') directory.pop_back();
        std::vector<std::string> names;
        const char* end = text + _record->nMaxFile;
        const char* p = text + offset;
        // An empty name, which is the second of two NULs, ends an Explorer-style list; the end of
        // the buffer stops the loop in any case.
        while (p < end && *p) {
          const char* q = p;
          while (q < end && *q && *q != separator) ++q;
          names.emplace_back(p, q - p);
          if (q >= end || *q == '\0') {
            // In a list separated by spaces a NUL is the end of the text. In one separated by NULs
            // it only ends this name, and the loop goes on to the next.
            if (separator != '\0') break;
          }
          p = q + 1;
        }
        SetFileCount(static_cast<WULong>(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
          std::string full = directory + "\\" + names[i];
          SetFilePath(WFilePath(full.c_str()), static_cast<WULong>(i));
        }
      }
    }
    // Both pointers refer to text owned by _title and _initialDirectory, which may change once the
    // dialog is over.
    _record->lpstrTitle = nullptr;
    _record->lpstrInitialDir = nullptr;
  }
  OnDialogDestroy();
  return ok;
}

void WFileDialog::OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus) {
  W_TRACE_SCOPE("void WFileDialog::OnDialogInitialize(WWindowHandle, WWindowHandle)");
  if (!_buttonLabel.GetEmpty()) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      // The default button is recognised by its dialog code, not by a control ID. The search stops
      // at the first match.
      if (!(::SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) continue;
      ::SetWindowTextA(child, _buttonLabel.GetAnsiText());
      // The label is set before the procedure is replaced, because the new procedure ignores
      // WM_SETTEXT, the message that sets a button's text.
      WNDPROC previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
          child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WFileDlgButtonProc)));
      // Our own procedure must not be saved as the previous one, or WFileDlgButtonProc would call
      // itself without end.
      if (previous != &WFileDlgButtonProc) g_buttonProcedure = previous;
      break;
    }
  }
  // Calls the base step directly and not OnModalDialogInitialize, because the title already
  // reaches the system through lpstrTitle.
  WCommonDialog::OnDialogInitialize(dialog, focus, true);
}

LRESULT CALLBACK WFileDlgButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Keeps the custom label: the dialog's own attempts to change the button's text are swallowed.
  if (message == WM_SETTEXT) return 0;
  // Covers messages that arrive after the button was given this procedure but before the old one
  // was saved.
  if (!g_buttonProcedure) return ::DefWindowProcA(window, message, wParam, lParam);
  return ::CallWindowProcA(g_buttonProcedure, window, message, wParam, lParam);
}

// Explorer-style dialogs run the hook on a child window, so the real dialog is its parent. The
// object is recorded on the child, while events and wrappers use the parent; old-style dialogs use
// one window for both.
UINT_PTR CALLBACK WFileDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND dialog = window;
  WFileDialog* object = reinterpret_cast<WFileDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
  if (message == WM_INITDIALOG && lParam) {
    OPENFILENAMEA* record = reinterpret_cast<OPENFILENAMEA*>(lParam);
    object = static_cast<WFileDialog*>(WCommonDialog::HookInitialize(window, record->lCustData));
    // During WM_INITDIALOG the style is taken from the record in lParam; for later messages, which
    // do not carry it, the object's GetStyle supplies the same flag.
    if (object && (record->Flags & OFN_EXPLORER)) dialog = ::GetParent(window);
    if (object) object->OnDialogInitialize(dialog, reinterpret_cast<HWND>(wParam));
  } else if (object && (object->GetStyle() & OFN_EXPLORER)) {
    dialog = ::GetParent(window);
  }
  return WCommonDialog::HookMessage(window, dialog, message, wParam, lParam, 0);
}
