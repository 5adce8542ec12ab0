// The open-file and save-file dialogs of the common dialogs (GetOpenFileNameA, GetSaveFileNameA).
// The chosen files are kept as a list of paths, so that one object serves single and multiple
// selection; the filter string is built from description/pattern pairs.
#pragma once
#include "wcommdlg.hpp"
#include "wfilepath.hpp"

typedef WULong WFDStyle;

// A description and its pattern; a list ends with the first pair holding a null pointer.
struct WFileFilter {
  const WChar* description;
  const WChar* pattern;
};

extern "C++" {
VXM_API UINT_PTR CALLBACK WFileDlgHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The relabelled default button: keeps its label against WM_SETTEXT.
VXM_API LRESULT CALLBACK WFileDlgButtonProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
}

class VXM_API WFileDialog : public WCommonDialog {
  W_CLASS_IDENTITY(WFileDialog)
 public:
  WFileDialog();
  virtual ~WFileDialog();

  // True when the user chose a file.
  WBool PromptForOpen();
  WBool PromptForSave();
  WBool PromptForOpen(WWindow* owner, const WChar* fileName, const WChar* title,
                      const WFileFilter* filters);
  WBool PromptForSave(WWindow* owner, const WChar* fileName, const WChar* title,
                      const WFileFilter* filters);

  // The list is not copied: it must stay valid while the object uses it. Null: no filters.
  const WFileFilter* GetFilterList() const;
  WBool SetFilterList(const WFileFilter* filters);

  // Empty for an index past the count or an empty entry.
  WFilePath GetFilePath(WULong index = 0) const;
  // An index above 0 turns multiple selection on and raises the count as needed.
  WBool SetFilePath(const WFilePath& path, WULong index = 0);
  WULong GetFileCount() const;
  WBool SetFileCount(WULong count);
  WBool GetMultiSelect() const;
  // Off also brings the count back to 1.
  WBool SetMultiSelect(WBool on);
  WString GetInitialDirectory() const;
  WBool SetInitialDirectory(const WString& directory);
  WString GetButtonLabel() const;
  WBool SetButtonLabel(const WChar* label);

  WFDStyle GetStyle() const;
  WBool SetStyle(WFDStyle style);
  WBool ChangeStyle(WFDStyle bits, WBool on);

  void* PackOFN();
  WBool UnpackOFN(WBool ok);

  using WCommonDialog::OnDialogInitialize;
  // Relabels the default button, then raises CreateEvent.
  void OnDialogInitialize(WWindowHandle dialog, WWindowHandle focus);

  static const WFileFilter* GetDefaultFilterList();

 protected:
  OPENFILENAMEA* _record;
  const WFileFilter* _filters;
  WString _buttonLabel;
  WString _initialDirectory;
  WULong _fileCount;
  WFilePath** _files;

 private:
  WBool Run(WBool save);
  void PackFileText();
};
