// National-language identifiers: languages, locales and the thread's keyboard layout.
#pragma once
#include "wobject.hpp"
#include "wstring.hpp"

typedef WUShort WLanguageIDType;
typedef WUShort WPrimaryLanguageID;
typedef WUShort WSubLanguageID;
typedef WUShort WLocaleSortID;
// 0 the primary language, 1 the sublanguage, any other value the whole identifier.
typedef WInt WLanguageIDPart;
typedef LCTYPE WLocaleConst;
typedef DWORD WTimeFormat;
typedef DWORD WDateFormat;

// A 16-bit language identifier: bits 0-9 primary language, bits 10-15 sublanguage.
class VXM_API WLanguageID : public WObject {
  W_CLASS_IDENTITY(WLanguageID)
 public:
  WLanguageID();
  WLanguageID(const WLanguageIDType& id);
  WLanguageID(const WPrimaryLanguageID& primary, const WSubLanguageID& sub);
  WLanguageID(const WLanguageID& other);
  WLanguageID& operator=(const WLanguageID& other);
  virtual ~WLanguageID();

  // The system's default language.
  WBool Create();
  WBool Create(const WLanguageIDType& id);
  WBool Create(const WPrimaryLanguageID& primary, const WSubLanguageID& sub);

  WLanguageIDType GetID(WLanguageIDPart part) const;
  WBool SetID(const WPrimaryLanguageID& primary, const WSubLanguageID& sub) const;
  void Clear();

 private:
  WLanguageIDType* value;
};

// A 32-bit locale identifier: bits 0-15 language, bits 16-31 sort identifier.
class VXM_API WLocaleID : public WObject {
  W_CLASS_IDENTITY(WLocaleID)
 public:
  WLocaleID();
  WLocaleID(const WULong& id);
  WLocaleID(const WLanguageID& language, const WLocaleSortID& sort);
  WLocaleID(const WLocaleID& other);
  WLocaleID& operator=(const WLocaleID& other);
  virtual ~WLocaleID();

  // The system's default locale.
  WBool Create();
  WBool Create(const WULong& id);
  WBool Create(const WLanguageID& language, const WLocaleSortID& sort);

  WULong GetID() const;
  WBool SetID(const WLanguageID& language, const WLocaleSortID& sort) const;
  WLanguageIDType GetLanguageID() const;
  // Makes this the calling thread's locale.
  WBool SetThread() const;

  // Null strings when the system refuses.
  const WString GetInfo(WLocaleConst type) const;
  WBool SetInfo(WLocaleConst type, const WString& value) const;
  // The current local time and date in the locale's own formats.
  const WString GetFormatTime(WTimeFormat flags) const;
  const WString GetFormatDate(WDateFormat flags) const;
  void Clear();

 private:
  WULong* value;
};

// The name of the calling thread's active keyboard layout (eight hexadecimal digits).
class VXM_API WKeyboardLayoutID : public WObject {
  W_CLASS_IDENTITY(WKeyboardLayoutID)
 public:
  WKeyboardLayoutID();
  virtual ~WKeyboardLayoutID();

  WBool Create();
  WString GetID();
  void Clean();

 private:
  WString id;
};
