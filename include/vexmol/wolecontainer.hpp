// A form as an OLE container document: its objects, its document file and the
// ambient properties its controls read.
#pragma once
#include <ole2.h>

#include "wobject.hpp"
#include "wstring.hpp"

// Gives a form one front object for OLE embedding: callers open and save a document, walk its
// objects, paste and set ambient properties here, while the COM side sits behind _container, whose
// type this header only forward declares. Locale, design mode, user mode, dead UI, grab handles
// and hatching are read straight from fields of the front object; the other getters are not
// inline. Form events enter through the nested handler's generic entry points or through the Ole
// methods, which take typed event data.
class WForm;
class WCanvas;
class WMouseEventData;
class WContextMenuEventData;
class WCharacterPressEventData;
class WResizeEventData;
class WMessageFilterData;
class WEventData;
class WOleIContainer;
class WOleObject;

class VXM_API WOleContainer {
 public:
  explicit WOleContainer(WForm* form);
  virtual ~WOleContainer();
  // A copy would share the _container pointer and hold a handler still aimed at the first object,
  // so copying is ruled out.
  WOleContainer(const WOleContainer&) = delete;
  WOleContainer& operator=(const WOleContainer&) = delete;

  WBool InitializeContainer(const WString* path = nullptr);
  void UninitializeContainer();
  // Opens the document at path whole or not at all. Each object loaded comes as a new
  // WOleObject named by NewObjectEvent on the form; the program owns and deletes it. The
  // former document's objects no longer belong to the container and stay with the program.
  WBool LoadContainer(const WString& path);
  WBool SaveContainer(const WString* path = nullptr);
  void DestroyObjects(WBool deleteObjects);
  WBool UpdateObjects();
  WOleObject* GetFirstObject() const;
  // Start with GetFirstObject and pass each result back in here. Fetch the next object before
  // deleting the one in hand, because the call takes that object as its position.
  WOleObject* GetNextObject(WOleObject* object) const;
  WOleObject* GetCurrentObject() const;
  WBool GetDirty() const;
  WBool GetHasLinks() const;
  WString GetDocFile() const;
  WBool EditLinks();
  WBool UpdateLinks();
  // Hands out the stored pointer with no AddRef, so a caller that keeps it must take its own
  // reference.
  WOleIContainer* IContainer() const { return _container; }
  WForm* GetForm() const { return _form; }

  WBool SetAllowInplaceActive(WBool on);
  WBool GetAllowInplaceActive() const;
  WBool SetShowObjectType(WBool on);
  WBool GetShowObjectType() const;
  WBool SetDocumentTitle(const WString& title);
  WString GetDocumentTitle() const;
  WBool SetLocaleID(WULong locale);
  WULong GetLocaleID() const { return _locale; }
  WBool SetUserMode(WBool on);
  WBool GetUserMode() const { return _userMode; }
  WBool SetUIDead(WBool on);
  WBool GetUIDead() const { return _uiDead; }
  WBool SetShowGrabHandles(WBool on);
  WBool GetShowGrabHandles() const { return _showGrabHandles; }
  WBool SetShowHatching(WBool on);
  WBool GetShowHatching() const { return _showHatching; }
  WBool SetDesignMode(WBool on);
  WBool GetDesignMode() const { return _designMode; }
  void AmbientChanged(WLong dispid);
  void AmbientsChanged(WLong* dispids, WInt count);

  // Interaction, data transfer and in-place activation.
  class VXM_API WOleContainerEventHandler : public WObject {
    W_CLASS_IDENTITY(WOleContainerEventHandler)
   public:
    // The handler starts unbound, with a null container and a count of 0, so container has to be
    // set before an event needs it.
    WOleContainerEventHandler() : container(nullptr), installCount(0) {}
    ~WOleContainerEventHandler();
    WBool InstallMsgFilter();
    void UninstallMsgFilter();
    WBool Paint(WObject* source, WEventData* data);
    WBool ContextMenuEvent(WObject* source, WEventData* data);
    WBool CharPressEvent(WObject* source, WEventData* data);
    WBool MouseEvent(WObject* source, WEventData* data);
    WBool FormResizeEventHandler(WObject* source, WEventData* data);
    bool MessageHookEventHandler(WMessageFilterData* data);
    WOleContainer* container;
    WULong installCount;
  };
  // This is the address of a member, so it is valid only while the container lives and must not be
  // deleted.
  WOleContainerEventHandler* GetEventHandler() { return &_handler; }
  WBool QueryPaste();
  WBool QueryPasteLink();
  WBool Paste();
  WBool PasteLink();
  WBool PasteSpecial(WBool allowLink);
  WBool SetNegotiateMenus(WBool on);
  WBool GetNegotiateMenus() const;
  WBool SetDisableOleDragDrop(WBool on);
  WBool GetDisableOleDragDrop() const;
  WBool SetInplaceFrame(WOleContainer* frame);
  WOleContainer* GetInplaceFrame() const;
  WBool RenegotiateBorder();
  WString GetActiveObjectName() const;
  WBool OlePaint(WCanvas& canvas);
  WBool OleMouseEvent(WMouseEventData* data);
  WBool OleContextMenu(WContextMenuEventData* data);
  WBool OleCharPressEvent(WCharacterPressEventData* data);
  WBool FormResizeEventHandler(WResizeEventData* data);

 private:
  void InstallHandlers();
  WOleContainerEventHandler _handler;
  WForm* _form;
  WOleIContainer* _container;
  WULong _locale;
  WBool _designMode;
  WBool _userMode;
  WBool _uiDead;
  WBool _showGrabHandles;
  WBool _showHatching;
};
