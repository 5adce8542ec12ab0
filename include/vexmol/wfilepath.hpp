// File paths: a string that keeps where its drive, directory, file name and extension end,
// split anew at every change of the text.
#pragma once
#include "wstring.hpp"

class WModule;
class WResourceID;

class VXM_API WFilePath : public WString {
  W_CLASS_IDENTITY(WFilePath)
 public:
  WFilePath();
  WFilePath(const char* path, WULong length = static_cast<WULong>(-1));
  WFilePath(const WResourceID& id, const WModule* module);
  WFilePath(const WString& text, WBool copy = false);
  WFilePath(const WFilePath& other);
  WFilePath& operator=(const WFilePath& other);
  virtual ~WFilePath();

  // A change of the text splits the path at once (unless it is being assembled).
  virtual WBool SetDirty(WBool dirty) override;
  void UpdatePath();
  WBool SplitPath();
  // Rebuilds the text; a null part is taken from the current path when its bit is set in
  // parts (1 drive, 2 directory, 4 file name, 8 extension).
  WBool MakePath(const char* drive, const char* directory, const char* fileName,
                 const char* extension, WUInt parts);
  WString GetFileParts(WUInt parts) const;

  // Null strings for absent parts; the extension includes its dot.
  WString GetDrive() const;
  WString GetDirectory() const;
  WString GetFileName() const;
  WString GetExtension() const;
  WBool SetDrive(const WString& drive);
  WBool SetDirectory(const WString& directory);
  WBool SetFileName(const WString& fileName);
  WBool SetExtension(const WString& extension);

  // Drops "." components and folds ".." into the component before it.
  void CleanDirectory();
  WFilePath GetAbsolutePath(const WFilePath& base) const;
  WBool Exists(WULong* attributes = nullptr) const;
  // The full path found on the system's search path for the name and extension.
  WFilePath Search() const;

 private:
  WString Cut(WLong end, WLong before) const;
  void ResetParts();

  WLong _driveEnd;
  WLong _directoryEnd;
  WLong _fileNameEnd;
  WLong _extensionEnd;
  WBool _building;
};

// Equal when the cleaned paths match without regard to case.
VXM_API int operator==(const WFilePath& a, const WFilePath& b);
