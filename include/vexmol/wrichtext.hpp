// The rich-text box: the text box on the rich-edit class "RICHEDIT" with character and paragraph
// formats, the selected text and text search.
#pragma once
#include "wfont.hpp"
#include "wtextbox.hpp"

// Which text a character format applies to.
enum WCharacterFormatType : int {
  WCFTDefault = 0,    // the control's default format
  WCFTSelection = 1,  // the selection
  WCFTWord = 2        // the selection, or the word at the caret when it is empty
};

// A character format; height and offset in twips.
class VXM_API WCharacterFormat {
 public:
  WCharacterFormat();
  // Effects, face, size, pitch, family and character set from the font.
  WCharacterFormat(const WFont& font, WBool autoColor, WBool protect, WLong offset);
  WCharacterFormat(const WCharacterFormat& other);
  WCharacterFormat& operator=(const WCharacterFormat& other) = default;

  // A font of the face, pitch, point size and effects (not the character set, family, offset or
  // colour).
  WFont GetFont() const;

  WBool autoColor;
  WBool bold;
  WBool italic;
  WBool strikeOut;
  WBool underline;
  WBool protect;
  WLong height;
  WLong offset;
  WColor color;
  WFCharSetType characterSet;
  WFPitchType pitch;
  WFFamilyType family;
  WString faceName;
};

// A paragraph format: alignment 0 left, 1 centre, 2 right; indents in units of 2160 twips; tab
// stops in twips.
class VXM_API WParagraphFormat {
 public:
  WParagraphFormat();
  WParagraphFormat(const WParagraphFormat& other);
  WParagraphFormat& operator=(const WParagraphFormat& other) = default;
  ~WParagraphFormat();

  int alignment;
  float startIndent;
  float offset;
  float rightIndent;
  WArray<long> tabStops;
};

class VXM_API WRichTextBox : public WTextBox {
  W_CLASS_IDENTITY(WRichTextBox)
 public:
  WRichTextBox();
  virtual ~WRichTextBox();

  // Loads the rich-edit library on the first call in the process.
  virtual const char* InitializeClass() override;
  // Multi-line, vertical auto-scroll, Enter kept, scroll bars shown disabled.
  virtual WStyle GetDefaultStyle() const override;
  // Re-creates the window keeping the rich-edit settings and the formats.
  virtual WBool CloneWindow(WStyle style, WStyle extendedStyle, void* createParameter) override;

  WCharacterFormat GetCharacterFormat(WCharacterFormatType type);
  WBool SetCharacterFormat(const WCharacterFormat& format, WCharacterFormatType type);
  WParagraphFormat GetParagraphFormat();
  // At most 32 tab stops are sent.
  WBool SetParagraphFormat(const WParagraphFormat& format);
  WString GetSelectedText() const;
  // The position of the first match in {start, end}, or -1.
  WLong FindTextA(const WString& text, WBool matchCase, WBool wholeWord, WLong start, WLong end);

 protected:
  virtual WBool UsesPointRecords() const override;
};
