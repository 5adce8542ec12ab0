/*
 * Holds a path as a string plus four offsets that mark where drive, directory, file name and
 * extension end. SplitPath computes the offsets whenever the text changes, with SetDirty as its
 * trigger, and the getters cut their parts by them through Cut. Changes take the other way: the
 * setters and CleanDirectory hand parts to MakePath, which joins them, replaces the text and
 * splits again. GetAbsolutePath, Search and the comparison build on these and leave their operands
 * as they were.
 */
#include <vexmol/wfilepath.hpp>
#include <vexmol/wmemory.hpp>
#include <vexmol/wtrace.hpp>

#include <string.h>

W_CLASS_IMPLEMENT(WFilePath, WString)

namespace {

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The path's characters one byte each: a double-byte character becomes a byte that is no
// separator, dot or colon, so its trail byte is never taken for one.
class Characters {
 public:
  // On a single-byte system the caller's text is used directly. Otherwise a copy is built with one
  // byte for each character, so it never needs more than the original's bytes plus the terminator.
  explicit Characters(const char* text) : _text(text), _shadow(nullptr), _count(0) {
    if (!WString::_osIsMultiByte) {
      _count = static_cast<WLong>(::strlen(text));
      return;
    }
    size_t bytes = ::strlen(text);
    _shadow = static_cast<char*>(WMemory::Allocate(static_cast<WULong>(bytes + 1), true));
    for (const char* p = text; *p; ++p) {
      // A lead byte at the very end has no partner and is copied as it is; skipping a byte after
      // it would run past the terminator.
      if (::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) {
        _shadow[_count++] = 'x';
        ++p;
      } else {
        _shadow[_count++] = *p;
      }
    }
    _shadow[_count] = 0;
    _text = _shadow;
  }
  ~Characters() {
    if (_shadow) WMemory::Deallocate(_shadow, true);
  }
  Characters(const Characters&) = delete;
  Characters& operator=(const Characters&) = delete;

  WLong Count() const { return _count; }
  // 0 at and beyond the end.
  char operator[](WLong i) const { return i < _count ? _text[i] : 0; }

 private:
  // Points at the caller's text or at _shadow. The caller's string must therefore outlive this
  // object and stay unchanged.
  const char* _text;
  char* _shadow;
  WLong _count;
};

// A trail byte that looks like "\\" is no separator.
bool EndsWithSeparator(const WString& s) {
  WULong n = s.GetAnsiSize();
  if (n == 0) return false;
  const char* text = s.GetAnsiText();
  // CharPrevA finds where the last character starts. For a double-byte one that is text + n - 2,
  // so the comparison below fails even if its second byte equals a backslash.
  const char* last = WString::_osIsMultiByte ? ::CharPrevA(text, text + n) : text + n - 1;
  return last == text + n - 1 && IsSeparator(*last);
}

inline WLong Max(WLong a, WLong b) { return a > b ? a : b; }

}  // namespace

// The constructors split explicitly, because while the WString base is being built a virtual call
// can't reach this class's SetDirty.
WFilePath::WFilePath()
    : _driveEnd(-1), _directoryEnd(-1), _fileNameEnd(-1), _extensionEnd(-1), _building(false) {
  SplitPath();
}

WFilePath::WFilePath(const char* path, WULong length)
    : WString(path, length),
      _driveEnd(-1),
      _directoryEnd(-1),
      _fileNameEnd(-1),
      _extensionEnd(-1),
      _building(false) {
  SplitPath();
}

WFilePath::WFilePath(const WResourceID& id, const WModule* module)
    : WString(id, module),
      _driveEnd(-1),
      _directoryEnd(-1),
      _fileNameEnd(-1),
      _extensionEnd(-1),
      _building(false) {
  SplitPath();
}

WFilePath::WFilePath(const WString& text, WBool copy)
    : WString(text, copy),
      _driveEnd(-1),
      _directoryEnd(-1),
      _fileNameEnd(-1),
      _extensionEnd(-1),
      _building(false) {
  SplitPath();
}

WFilePath::WFilePath(const WFilePath& other)
    : WString(other, false),
      _driveEnd(-1),
      _directoryEnd(-1),
      _fileNameEnd(-1),
      _extensionEnd(-1),
      _building(false) {
  SplitPath();
}

WFilePath& WFilePath::operator=(const WFilePath& other) {
  // Create ends with SetDirty(true), which splits.
  if (&other != this) Create(other, false);
  return *this;
}

WFilePath::~WFilePath() {}

// Marking the path dirty splits it at once, and SplitPath ends by clearing the flag. While
// MakePath is replacing the text, _building sends the call to the base instead, so the split
// happens once, when the text is complete.
WBool WFilePath::SetDirty(WBool dirty) {
  if (dirty && !_building) return SplitPath();
  return WString::SetDirty(dirty);
}

void WFilePath::UpdatePath() {
  if (_dirty) SplitPath();
}

void WFilePath::ResetParts() { _driveEnd = _directoryEnd = _fileNameEnd = _extensionEnd = -1; }

// Each offset is the index of a part's last character, or -1 if the part is absent, counted in
// characters rather than bytes. "C:\dir\a.b.txt" gives drive 1, directory 6, file name 9 and
// extension 13: "C:", "\dir\", "a.b" and ".txt".
WBool WFilePath::SplitPath() {
  W_TRACE_SCOPE("WBool WFilePath::SplitPath()");
  ResetParts();
  Characters c(GetAnsiText());
  const WLong n = c.Count();
  if (n == 0) return WString::SetDirty(false);

  // Drive: "X:" or a network prefix "\\server\share".
  WLong i = 0;
  if (IsSeparator(c[0])) {
    if (IsSeparator(c[1])) {
      i = 2;
      while (i < n && !IsSeparator(c[i])) ++i;  // server
      // Step over the separator only when there is one: "\\server" alone has no share.
      if (i < n) ++i;
      while (i < n && !IsSeparator(c[i])) ++i;  // share
      // In "\\srv\share\f" the scan stops at index 11, so the drive ends at 10 and is
      // "\\srv\share"; the separator after it belongs to the directory.
      _driveEnd = i - 1;
    }
  } else if (c[1] == ':') {
    _driveEnd = 1;
    i = 2;
  }
  if (i >= n) return WString::SetDirty(false);

  WLong lastSeparator = -1;
  WLong lastDot = -1;
  for (; i < n; ++i) {
    char ch = c[i];
    if (IsSeparator(ch)) {
      lastSeparator = i;
      lastDot = -1;  // dots in directory names never count
    } else if (ch == '.') {
      char next = c[i + 1];
      // A dot counts only when an ordinary character follows it, so "a.", "." and ".." have no
      // extension. In "a..b" the second dot counts, which gives the name "a." and the extension
      // ".b".
      if (next != 0 && next != '.' && !IsSeparator(next)) lastDot = i;
    }
  }
  if (lastSeparator >= 0) _directoryEnd = lastSeparator;
  if (lastDot >= 0) {
    // For ".x" this is -1, and for "d\.x" it equals the directory's end. In both cases Cut returns
    // an empty name and the whole of ".x" is the extension.
    _fileNameEnd = lastDot - 1;
    _extensionEnd = n - 1;
  } else {
    // A path that ends in a separator gets the same offset for name and directory: 6 and 6 for
    // "C:\dir\". The name would start at 7, so Cut returns it empty.
    _fileNameEnd = n - 1;
  }
  return WString::SetDirty(false);
}

// Both arguments are offsets as SplitPath stores them, with -1 for no earlier part. For
// "C:\dir\a.txt", Cut(6, 1) starts at 2 and takes 5 characters, "\dir\".
WString WFilePath::Cut(WLong end, WLong before) const {
  // A part runs from one after the end of the nearest earlier part that exists.
  WLong start = before + 1;
  if (end < start) return WString();
  return Substring(static_cast<WULong>(start), static_cast<WULong>(end - start + 1));
}

WString WFilePath::GetDrive() const {
  W_TRACE_SCOPE("WString WFilePath::GetDrive() const");
  return Cut(_driveEnd, -1);
}

WString WFilePath::GetDirectory() const {
  W_TRACE_SCOPE("WString WFilePath::GetDirectory() const");
  WString directory = Cut(_directoryEnd, _driveEnd);
  if (!directory.GetEmpty() && !EndsWithSeparator(directory)) directory.Concat("\\");
  return directory;
}

WString WFilePath::GetFileName() const {
  W_TRACE_SCOPE("WString WFilePath::GetFileName() const");
  return Cut(_fileNameEnd, Max(_driveEnd, _directoryEnd));
}

WString WFilePath::GetExtension() const {
  W_TRACE_SCOPE("WString WFilePath::GetExtension() const");
  return Cut(_extensionEnd, Max(Max(_driveEnd, _directoryEnd), _fileNameEnd));
}

// Joins the parts into a new path. A part that isn't null is used whatever the mask says; a null
// one keeps the current part if its bit is set (1 drive, 2 directory, 4 file name, 8 extension)
// and is dropped otherwise. The text is complete before Create replaces the old one, so arguments
// may point into this path's own characters.
WBool WFilePath::MakePath(const char* drive, const char* directory, const char* fileName,
                          const char* extension, WUInt parts) {
  W_TRACE_SCOPE(
      "WBool WFilePath::MakePath(const char*, const char*, const char*, const char*, WUInt)");
  // The current parts are cut before the text is replaced.
  WString currentDrive, currentDirectory, currentName, currentExtension;
  if (!drive && (parts & 1)) currentDrive = GetDrive();
  if (!directory && (parts & 2)) currentDirectory = GetDirectory();
  if (!fileName && (parts & 4)) currentName = GetFileName();
  if (!extension && (parts & 8)) currentExtension = GetExtension();

  WString text("");
  text.Concat(drive ? drive : currentDrive.GetAnsiText());
  WULong size = text.GetAnsiSize();
  const char* t = text.GetAnsiText();
  // Lets a caller pass "C" as well as "C:". A network prefix starts with a separator and gets no
  // colon.
  if (size > 0 && !IsSeparator(t[0]) && t[size - 1] != ':') text.Concat(":");

  const char* dir = directory ? directory : currentDirectory.GetAnsiText();
  if (*dir) {
    text.Concat(dir);
    if (!EndsWithSeparator(text)) text.Concat("\\");
  }

  text.Concat(fileName ? fileName : currentName.GetAnsiText());

  // "txt" and ".txt" give the same result. An empty extension adds nothing, not even the dot, and
  // so removes the current one.
  if (extension) {
    if (*extension && *extension != '.') text.Concat(".");
    text.Concat(extension);
  } else {
    text.Concat(currentExtension.GetAnsiText());
  }

  _building = true;
  Create(text, false);
  _building = false;
  return SplitPath();
}

WString WFilePath::GetFileParts(WUInt parts) const {
  W_TRACE_SCOPE("WString WFilePath::GetFileParts(WUInt) const");
  // Works on a copy, as MakePath overwrites its object. With four null parts the mask alone
  // decides what is left.
  WFilePath copy(*this);
  copy.MakePath(nullptr, nullptr, nullptr, nullptr, parts);
  return WString(copy, false);
}

WBool WFilePath::SetDrive(const WString& drive) {
  // Mask 15 keeps the three parts passed as null. An empty string isn't null, so it removes the
  // part in this setter and the next three.
  return MakePath(drive.GetAnsiText(), nullptr, nullptr, nullptr, 15);
}

WBool WFilePath::SetDirectory(const WString& directory) {
  return MakePath(nullptr, directory.GetAnsiText(), nullptr, nullptr, 15);
}

WBool WFilePath::SetFileName(const WString& fileName) {
  return MakePath(nullptr, nullptr, fileName.GetAnsiText(), nullptr, 15);
}

WBool WFilePath::SetExtension(const WString& extension) {
  return MakePath(nullptr, nullptr, nullptr, extension.GetAnsiText(), 15);
}

// Rewrites the directory without "." components and with each ".." resolved against the component
// before it, purely as text, without asking the file system. "\a\b\..\.\c\" becomes "\a\c\", while
// drive, name and extension stay as they are.
void WFilePath::CleanDirectory() {
  W_TRACE_SCOPE("void WFilePath::CleanDirectory()");
  WString directory = GetDirectory();
  const char* d = directory.GetAnsiText();
  size_t length = ::strlen(d);
  // Nothing to rewrite, and d[length - 1] below needs at least one character.
  if (length == 0) return;

  // The result is never longer than the input. Each kept component is followed by "\";
  // starts[] holds where the kept components begin in it.
  char* out = static_cast<char*>(WMemory::Allocate(static_cast<WULong>(length + 2), true));
  // One entry for each input character is enough, since a component takes at least one.
  size_t* starts =
      static_cast<size_t*>(WMemory::Allocate(static_cast<WULong>(length * sizeof(size_t)), true));
  size_t pos = 0, count = 0;
  bool leading = d[0] == '\\';
  bool trailing = d[length - 1] == '\\';
  if (leading) out[pos++] = '\\';
  for (const char* p = d; *p;) {
    while (*p == '\\') ++p;  // repeated separators collapse
    if (!*p) break;
    const char* start = p;
    while (*p && *p != '\\')
      p += (WString::_osIsMultiByte && ::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) ? 2 : 1;
    size_t n = static_cast<size_t>(p - start);
    bool dot = n == 1 && start[0] == '.';
    bool dotDot = n == 2 && start[0] == '.' && start[1] == '.';
    if (dot) continue;
    // A ".." with nothing before it, or after another "..", can't be resolved and is kept, so
    // "..\..\a\" stays the same.
    if (dotDot && count > 0) {
      const char* before = out + starts[count - 1];
      size_t beforeLength = pos - 1 - starts[count - 1];
      bool beforeDots = (beforeLength == 1 && before[0] == '.') ||
                        (beforeLength == 2 && before[0] == '.' && before[1] == '.');
      if (!beforeDots) {
        // In the example "\a\b\" has been written when ".." arrives: pos goes from 5 back to 3,
        // where "b" began, and "c" then overwrites it.
        pos = starts[--count];  // drops the component and its separator
        continue;
      }
    }
    starts[count++] = pos;
    ::memcpy(out + pos, start, n);
    pos += n;
    out[pos++] = '\\';
  }
  if (count > 0 && !trailing) --pos;
  out[pos] = 0;
  WString cleaned(out, static_cast<WULong>(-1));
  WMemory::Deallocate(starts, true);
  WMemory::Deallocate(out, true);
  // If every component was dropped the text is empty and the directory disappears: "a\..\f.txt"
  // becomes "f.txt".
  SetDirectory(cleaned);
}

// Completes this path from base. "..\x.txt" against "C:\a\b\" is joined to "C:\a\b\..\x.txt" and
// cleaned to "C:\a\x.txt". The base needs its final separator, because in "C:\a\b" the "b" is a
// file name and doesn't take part.
WFilePath WFilePath::GetAbsolutePath(const WFilePath& base) const {
  W_TRACE_SCOPE("WFilePath WFilePath::GetAbsolutePath(const WFilePath&) const");
  WString drive = GetDrive();
  WString baseDrive = base.GetDrive();
  // A path on another drive can't be relative to base, so it is returned unchanged and uncleaned,
  // as is one whose directory starts with a separator.
  if (!drive.GetNull() && !baseDrive.GetNull() && WString::Compare(drive, baseDrive, true, 0) != 0)
    return *this;
  WString directory = GetDirectory();
  if (!directory.GetEmpty() && IsSeparator(directory.GetAnsiText()[0])) return *this;

  WString combined = base.GetDirectory();
  combined.Concat(directory);
  WString name = GetFileName();
  WString extension = GetExtension();
  WFilePath result;
  result.MakePath(drive.GetNull() ? baseDrive.GetAnsiText() : drive.GetAnsiText(),
                  combined.GetAnsiText(), name.GetAnsiText(), extension.GetAnsiText(), 15);
  result.CleanDirectory();
  return result;
}

WBool WFilePath::Exists(WULong* attributes) const {
  W_TRACE_SCOPE("WBool WFilePath::Exists(WULong*) const");
  DWORD found = ::GetFileAttributesA(GetAnsiText());
  // Receives the raw answer, which is INVALID_FILE_ATTRIBUTES on failure. Directories have
  // attributes too, so they count as existing.
  if (attributes) *attributes = found;
  return found != INVALID_FILE_ATTRIBUTES;
}

WFilePath WFilePath::Search() const {
  W_TRACE_SCOPE("WFilePath WFilePath::Search() const");
  // 12 is 4 + 8, name and extension, so the path's own drive and directory play no part in the
  // search.
  WString name = GetFileParts(12);
  char buffer[MAX_PATH];
  buffer[0] = 0;
  DWORD n = name.GetEmpty()
                ? 0
                : ::SearchPathA(nullptr, name.GetAnsiText(), nullptr, MAX_PATH, buffer, nullptr);
  // SearchPathA returns 0 when nothing is found and the size it needs when the buffer is too
  // small; both give an empty path.
  if (n == 0 || n >= MAX_PATH) return WFilePath();
  return WFilePath(buffer, n);
}

// Cleans copies first, so "a\..\f.txt" equals "f.txt". Relative paths aren't completed before the
// comparison.
int operator==(const WFilePath& a, const WFilePath& b) {
  W_TRACE_SCOPE("int operator==(const WFilePath&, const WFilePath&)");
  WFilePath left(a), right(b);
  left.CleanDirectory();
  right.CleanDirectory();
  return WString::Compare(left, right, false, 0) == 0 ? 1 : 0;
}
