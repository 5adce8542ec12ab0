// A form as an OLE container document: its objects, its document file and the
// ambient properties its controls read.
#pragma once
#include <ole2.h>

#include "wstring.hpp"

class WForm;
class WOleIContainer;
class WOleObject;

class VXM_API WOleContainer {
 public:
  explicit WOleContainer(WForm* form);
  virtual ~WOleContainer();
  WOleContainer(const WOleContainer&) = delete;
  WOleContainer& operator=(const WOleContainer&) = delete;

  WBool InitializeContainer(const WString* path = nullptr);
  void UninitializeContainer();
  WBool LoadContainer(const WString& path);
  WBool SaveContainer(const WString* path = nullptr);
  void DestroyObjects(WBool deleteObjects);
  WBool UpdateObjects();
  WOleObject* GetFirstObject() const;
  WOleObject* GetNextObject(WOleObject* object) const;
  WOleObject* GetCurrentObject() const;
  WBool GetDirty() const;
  WBool GetHasLinks() const;
  WString GetDocFile() const;
  WBool EditLinks();
  WBool UpdateLinks();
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

 private:
  WForm* _form;
  WOleIContainer* _container;
  WULong _locale;
  WBool _designMode;
  WBool _userMode;
  WBool _uiDead;
  WBool _showGrabHandles;
  WBool _showHatching;
};
