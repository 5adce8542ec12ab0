// Enhanced metafiles: recorded by drawing on the canvas that Create hands out, then closed,
// played into any rectangle of a canvas, loaded from and copied to files.
#pragma once
#include "wcanvas.hpp"
#include "wrefobj.hpp"

// The shared state of metafile copies: the recording canvas and the metafile handle.
class VXM_API WMetafileReference : public WReferenceObject {
 public:
  WMetafileReference(WMetafileHandle handle, bool ownsHandle);
  // Loads the metafile file; the reference owns the handle.
  explicit WMetafileReference(const char* fileName);
  // Starts a recording; recorder, when given, receives the recording canvas (null when the
  // system refused the recording).
  WMetafileReference(const char* fileName, const char* title, const char* application,
                     const WInfoCanvas* reference, const WRect* bounds, WCanvas** recorder);
  virtual ~WMetafileReference();

  // Ends a recording; answers whether there is a handle.
  WBool Close();

  WDisplayCanvas recordingCanvas;
  WMetafileHandle handle;
  WBool ownsHandle;

 private:
  WMetafileReference(const WMetafileReference&) = delete;
  WMetafileReference& operator=(const WMetafileReference&) = delete;
};

class VXM_API WMetafile : public WObject {
  W_CLASS_IDENTITY(WMetafile)
 public:
  WMetafile();
  WMetafile(const WMetafile& other);
  WMetafile(const WChar* fileName, const WChar* title = nullptr, const WChar* application = nullptr,
            const WInfoCanvas* reference = nullptr, const WRect* bounds = nullptr);
  WMetafile(WMetafileHandle handle, WBool autoDestroy);
  virtual ~WMetafile();
  WMetafile& operator=(const WMetafile& other);

  void Clear();
  WBool Close();
  WCanvas* Create(const WMetafile& other);
  WCanvas* Create(WMetafileHandle handle, WBool autoDestroy);
  // Starts a recording (in memory for a null file name); answers the recording canvas, which
  // stays valid until the metafile is closed or cleared, or null when refused.
  WCanvas* Create(const WChar* fileName, const WChar* title = nullptr,
                  const WChar* application = nullptr, const WInfoCanvas* reference = nullptr,
                  const WRect* bounds = nullptr);
  WBool Load(const WChar* fileName);
  // Closes a recording first; a new metafile owning the copy (the caller deletes it), or null.
  WMetafile* Copy(const WChar* fileName = nullptr);
  WBool Play(const WCanvas& target, const WRect& box);
  WMetafileHandle GetHandle() const;

 private:
  WMetafileReference* _reference;
};
