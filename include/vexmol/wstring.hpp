// Strings: a small handle that borrows a constant text or shares a reference-counted
// storage with other strings (copy on write); ANSI and Unicode forms converted on demand.
#pragma once
#include "wrefobj.hpp"

#include <iosfwd>

class WModule;
class WResourceID;
template <class T>
class WArray;

typedef char WAnsiChar;
typedef wchar_t WUnicodeChar;
// A character of either form; a double-byte ANSI character is (lead byte << 8) | trail byte.
typedef WUShort WWidestChar;

enum WStringType { WStringTypeAnsi = 0, WStringTypeUnicode = 1 };

// One form of a string's text. length counts characters, size bytes, neither the terminator;
// texts of up to 64 bytes with their terminator live in the inline storage.
class VXM_API WStringBuffer {
 public:
  WStringBuffer();
  // Copies the storage (a new block of the source's capacity); the copy is marked changed.
  WStringBuffer(const WStringBuffer& other);
  WStringBuffer& operator=(const WStringBuffer& other);

  WByte changed;
  WULong capacity;
  WULong length;
  WULong size;
  WChar* data;
  WByte inlineStorage[64];

  virtual ~WStringBuffer();
  // At least n bytes, emptied.
  virtual WBool Allocate(WULong n);
  // Exactly n bytes (the inline storage up to 64), emptied.
  virtual WBool Reallocate(WULong n);
  // No storage at all.
  virtual void Clear();
  // Room for n bytes keeping the text.
  virtual WBool Grow(WULong n);
};

// The shared state behind strings; released references are recycled through a process-wide
// cache with its own lock.
class VXM_API WStringReference : public WReferenceObject {
  W_CLASS_IDENTITY(WStringReference)
  friend class VxStringAccess;

 public:
  WStringReference();
  virtual ~WStringReference();

  // A reference from the cache (or a new one) with one count, its buffer of type holding
  // at least size bytes; null when the storage cannot be had.
  static WStringReference* Allocate(WStringType type, WULong size);
  // The buffer of type, converted from the current form when that changed.
  WStringBuffer* Validate(WStringType type);
  // A new reference (count 1) with a copy of the current buffer, switched to type.
  WStringReference* Copy(WStringType type);

  // Counts are interlocked: the static empty string's reference is shared by every thread.
  virtual WLong Reference() override;
  virtual WLong Unreference() override;
  virtual void ReinitSelf() override;
  // Returns the reference to the cache while it has room, otherwise deletes it.
  virtual void DeleteSelf() override;

  WStringType type;
  WStringBuffer ansi;
  WStringBuffer unicode;
  WStringBuffer* current;

 private:
  WStringReference(const WStringReference&) = delete;
  WStringReference& operator=(const WStringReference&) = delete;
};

// An inline member the library still exports (a client must not see it as imported).
#ifdef VEXMOL_BUILDING
#define VX_STRING_INLINE_EXPORT __declspec(dllexport)
#else
#define VX_STRING_INLINE_EXPORT
#endif

class VXM_API WString : public WObject {
  W_CLASS_IDENTITY(WString)
  friend class VxStringAccess;

 public:
  typedef WArray<WString> WStringArray;

  WString();
  WString(const char* text, WULong length = static_cast<WULong>(-1));
  WString(const WResourceID& id, const WModule* module);
  WString(const WString& other, WBool copy = false);
  virtual ~WString();
  // Shares the other's text.
  WString& operator=(const WString& other);

  // Hooks of derived classes: after every change, before every change, before every read.
  virtual WBool SetDirty(WBool dirty);
  virtual WBool CopyOnWrite(WStringType type);
  // Inline, so that a caller who knows the object is a plain WString skips the call; still
  // exported for the virtual tables that refer to it.
  VX_STRING_INLINE_EXPORT virtual WBool PrepareForRead() const { return true; }

  // ---- construction -------------------------------------------------------------------
  WBool Create();
  WBool Create(const WString& other, WBool copy = false);
  // Loads a string-table entry (a missing entry gives an empty string).
  WBool Create(const WResourceID& id, const WModule* module);
  WBool CreateAnsi(const char* text, WULong length = static_cast<WULong>(-1));
  WBool CreateUnicode(const wchar_t* text, WULong length = static_cast<WULong>(-1));
  static WBool LoadStringA(const WResourceID& id, char* buffer, WULong size, const WModule* module);
  // Without copy the text is borrowed: the caller keeps it alive and unchanged.
  WBool SetAnsiText(const char* text, WBool copy);
  WBool SetUnicodeText(const wchar_t* text, WBool copy);
  void Clear();
  // An empty private reference of type with at least size bytes; the text is left to fill.
  WBool ReallocateRef(WByte type, WULong size);
  WBool StoreCopy(WByte type, const void* text, WULong bytes, WULong chars);
  WBool AppendAnsi(const char* source, WULong bytes, WULong chars);

  static const WString& GetNullString();
  static const WString& GetEmptyString();
  static const char* GetEmptyCString();
  static const char* GetEmptyAnsiCString();
  static const wchar_t* GetEmptyUnicodeCString();

  // ---- the reference cache --------------------------------------------------------------
  static WULong GetCacheSize();
  static WBool SetCacheSize(WULong n);
  static void FlushCache();

  // ---- reading --------------------------------------------------------------------------
  WBool GetNull() const;
  WBool GetEmpty() const;
  // Inline: the ANSI form is nearly always the current one.
  const char* GetAnsiText() const {
    const WStringBuffer* b;
    if (ReadAnsi(b)) return (b && b->data) ? b->data : "";
    return _text ? _text : "";
  }
  const wchar_t* GetUnicodeText() const;
  WULong GetAnsiLength() const {
    const WStringBuffer* b;
    if (ReadAnsi(b)) return b ? b->length : 0;
    return StringLength(_text);
  }
  WULong GetAnsiSize() const {
    const WStringBuffer* b;
    if (ReadAnsi(b)) return b ? b->size : 0;
    return StringSize(_text);
  }
  WULong GetUnicodeLength() const;
  WULong GetUnicodeSize() const;
  WStringType GetType() const;
  WBool SetType(WStringType type) const;
  WWidestChar GetCharacter(WULong index) const;
  WString Left(WULong n) const;
  WString Right(WULong n) const;
  WString Substring(WULong start, WULong count = static_cast<WULong>(-1)) const;
  static int Compare(const WString& a, const WString& b, WBool caseSensitive = true,
                     WULong count = 0);
  static int Compare(const WString& a, const char* b);
  static int Compare(const WString& a, const wchar_t* b);
  WInt ConvertToInteger() const;
  WLong ConvertToLong() const;
  WLong GetLong(WBool* ok = nullptr) const;
  WULong GetULong(WBool* ok = nullptr) const;
  double GetDouble(WBool* ok = nullptr) const;
  static WULong StringLength(const char* text);
  static WULong StringLength(const wchar_t* text);
  static WULong StringSize(const char* text);
  static WULong StringSize(const wchar_t* text);

  // ---- changing -------------------------------------------------------------------------
  WBool GrowTo(WULong n);
  WBool Concat(const WString& other);
  WBool Concat(const char* text);
  WBool Concat(const wchar_t* text);
  WBool Concat(WWidestChar ch);
  WBool SetCharacter(WULong index, WWidestChar ch);
  // A writable buffer of at least size bytes in the form type; Unlock recounts the text.
  WChar* Lock(WULong size, WStringType type);
  WBool Unlock();
  // n > 0 removes the first n characters, n < 0 the last -n.
  WBool Chop(WLong n);
  WBool Truncate(WULong n);
  WBool ToLowercase();
  WBool ToUppercase();

  // ---- formatting, searching, parsing ----------------------------------------------------
  // The run-time's formatted print; answer the new length.
  WULong Sprintf(const char* format, ...);
  WULong Sprintf(const wchar_t* format, ...);
  WBool Concatf(const char* format, ...);
  WBool Concatf(const wchar_t* format, ...);
  // The system message formatter (inserts %1, %2 ...); answer the new ANSI length.
  WULong Format(const char* format, ...);
  WULong Format(WULong messageId, WULong languageId, ...);
  WULong Format(const WModule* module, WULong messageId, WULong languageId, ...);
  WULong FormatEx(WULong flags, const char* format, WByte maxWidth, ...);
  WULong FormatEx(WULong flags, const WModule* module, WULong messageId, WULong languageId,
                  WByte maxWidth, ...);
  WULong FormatV(WULong flags, const char* format, WByte maxWidth, char** arguments);
  WULong FormatV(WULong flags, const WModule* module, WULong messageId, WULong languageId,
                 WByte maxWidth, char** arguments);
  // Character index of the first match, or 0xFFFFFFFF.
  WULong SearchFor(const char* needle, WULong needleLength, WULong start, WBool ignoreCase) const;
  WULong Position(WWidestChar ch, WULong start = 0, WBool ignoreCase = false) const;
  WULong Position(const char* text, WULong start = 0, WBool ignoreCase = false) const;
  WULong Position(const WString& other, WULong start = 0, WBool ignoreCase = false) const;
  // Blanks removed at either end; a null string when nothing remains.
  WString Strip(WBool leading, WBool trailing) const;
  // Tokens between delimiters (null: GetDefaultDelimiterList), quotes read as pairs of
  // opening and closing characters; scans bytes start to end inclusive.
  WStringArray Parse(const char* delimiters, WBool collapse, const char* quotes, WBool stripQuotes,
                     WULong start, WULong end) const;
  static const char* GetDefaultDelimiterList();
  static const char* GetDefaultQuoteList();

  // True when the ANSI code page is a double-byte code page.
  static WBool _osIsMultiByte;
  static WBool _osIsUnicode;

 protected:
  WStringReference* _reference;
  const char* _text;
  WBool _dirty;

 private:
  // Runs the read hook; false when the string then holds no reference, otherwise the reference's
  // ANSI buffer (converted when the current form is Unicode; null when that fails).
  WBool ReadAnsi(const WStringBuffer*& buffer) const {
    PrepareForRead();
    if (!_reference) return false;
    buffer = _reference->type == WStringTypeAnsi ? _reference->current
                                                 : _reference->Validate(WStringTypeAnsi);
    return true;
  }
};

// Names a string-table entry and loads it at its first use.
class VXM_API WResourceString : public WString {
  W_CLASS_IDENTITY(WResourceString)
 public:
  WResourceString(const WResourceID& id, const WModule* module);
  WResourceString(const WResourceString& other);
  WResourceString& operator=(const WResourceString& other);
  virtual ~WResourceString();

  virtual WBool PrepareForRead() const override;

 protected:
  WInt _resourceId;
  HINSTANCE _instance;
};

// Wraps a constant text without copying it; a change makes a private copy first.
class VXM_API WConstantString : public WString {
  W_CLASS_IDENTITY(WConstantString)
 public:
  WConstantString(const char* text);
  WConstantString(const WConstantString& other);
  WConstantString& operator=(const WConstantString& other);
  virtual ~WConstantString();
};

// Writes the ANSI text.
VXM_API std::ostream& operator<<(std::ostream& stream, const WString& string);
// These transfer nothing and return the stream.
VXM_API std::ostream& operator<<(std::ostream& stream, const wchar_t* text);
VXM_API std::istream& operator>>(std::istream& stream, WString& string);
VXM_API std::istream& operator>>(std::istream& stream, wchar_t* text);

#include "warray.hpp"
