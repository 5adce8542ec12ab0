// The OLE object front end on a container form, the records of its events and
// its typedefs.
#pragma once
#include <ole2.h>

#include "wevent.hpp"
#include "wgeometry.hpp"
#include "wicon.hpp"
#include "wmessage.hpp"
#include "woleauto.hpp"

// Gives a form one handle class for an OLE object, whatever its kind, and keeps the work in the
// embedded object behind its single pointer. An object comes into being through one of the Create
// or Load overloads, or by CreateFromFile, CreateLink or SetClass, and the property, geometry and
// verb members then act on it. Automation calls name a dispatch index and a member id and return a
// WBool, with the value delivered through the result pointer. Control events travel the other way,
// to a member function registered for an index and a dispid. The event data classes carry the
// details of the other notifications to form handlers.
class WOleContainer;
class WOleEmbeddedObject;
class WMenu;
class WModule;
class WResourceID;
class WMouseEventData;
class WDragInfo;
class WContextMenuEventData;

typedef DWORD WOleUserType;
typedef long WOleAutoActivateAction;
// Signed because OLE's predefined verbs are negative, for example OLEIVERB_SHOW (-1) and
// OLEIVERB_HIDE (-3), while the verbs a class registers for itself count up from 0, the primary
// verb.
typedef long WOleObjectVerb;
// A handler receives its arguments as an array of count variants, so it must check count before it
// indexes the array.
typedef void (WObject::*WControlEventHandler)(WDispIndex index, WDispID dispid, WVariant* arguments,
                                              int count);
// The cast turns a member function of a derived class into a WObject member pointer and also
// accepts a function with another signature. The compiler therefore reports no mismatch: the
// handler must take exactly the four parameters of WControlEventHandler and return void.
#define W_CONTROL_EVENT_HANDLER(fn) reinterpret_cast<WControlEventHandler>(fn)

class VXM_API WPropertyEventData : public WEventData {
 public:
  WPropertyEventData();
  // In OLE property notifications DISPID_UNKNOWN (-1) stands for more than one property, so a
  // handler should not assume that the id names a single one.
  WDispID dispid;
};

class VXM_API WSimpleFrameSiteEventData : public WEventData {
 public:
  WSimpleFrameSiteEventData();
  WMessage message;
  // In the ISimpleFrameSite protocol the value set before a message is processed is handed back
  // afterwards, which lets the two notifications of one message be paired.
  WULong cookie;
};

class VXM_API WPosRectChangeEventData : public WEventData {
 public:
  WPosRectChangeEventData();
  WRect rect;  // form pixels
};

class VXM_API WExtentsEventData : public WEventData {
 public:
  WExtentsEventData();
  WSize size;  // form pixels
};

// Declared ahead of its definition because the event record below holds a pointer to it.
class WOleObject;
class VXM_API WNewObjectEventData : public WEventData {
 public:
  WNewObjectEventData();
  WOleObject* object;
};

// One embedded, linked, static or control object of a container; every member
// forwards to its WOleEmbeddedObject.
class VXM_API WOleObject : public WEventGenerator {
  W_CLASS_IDENTITY(WOleObject)
 public:
  WOleObject();
  virtual ~WOleObject();

  // Virtual so that a derived class can fix its OLE class: the Create overload without a class
  // name asks here first.
  virtual const WChar* GetRegisteredClass();

  // Hands out the inner pointer itself, so work done through it acts on the same object as the
  // members below.
  WOleEmbeddedObject* EObject() const { return _object; }
  WULong GetObjectID() const;
  _wWPIUnknown* GetObjectInterface() const;
  WString GetClass() const;
  WString GetObjectClassID() const;
  WString GetUserType(WOleUserType form) const;

  WBool Create(WOleContainer* container, const WString& className, const WRect* rect = nullptr);
  // The class GetRegisteredClass names, else the one the user picks in the Insert Object dialog.
  WBool Create(WOleContainer* container, const WRect* rect = nullptr);
  // A loaded object is destroyed and made again of the class (a null container: its own).
  WBool SetClass(const WString& className, WOleContainer* container = nullptr);
  WBool CreateFromFile(WOleContainer* container, const WString& fileName,
                       const WRect* rect = nullptr);
  WBool CreateLink(WOleContainer* container, const WString& fileName, const WRect* rect = nullptr);
  void Destroy();
  WBool Save(const WString* path = nullptr);
  WBool Load(WOleContainer* container, const WString& path, WBool applyOptions = true);
  WBool Load(WOleContainer* container, const WResourceID& id, const WModule* module = nullptr,
             WBool applyOptions = true);

  WBool SetAllowInplaceActive(WBool on);
  WBool GetAllowInplaceActive() const;
  WBool SetUseIconicAspect(WBool on);
  WBool GetUseIconicAspect() const;
  WBool SetIconicAspect(const WIcon icon);
  WIcon GetIconicAspect() const;
  WBool SetDrawSelectHandles(WBool on);
  WBool GetDrawSelectHandles() const;
  WBool SetDraggable(WBool on);
  WBool GetDraggable() const;
  WBool SetClippable(WBool on);
  WBool GetClippable() const;
  WBool SetVisible(WBool on);
  WBool GetVisible() const;
  WBool SetUseObjectExtents(WBool on);
  WBool GetUseObjectExtents() const;
  WBool SetAutoVerbMenu(WBool on);
  WBool GetAutoVerbMenu() const;
  WBool SetHotLink(WBool on);
  WBool GetHotLink() const;
  WBool SetAutoActivateAction(WOleAutoActivateAction action);
  WOleAutoActivateAction GetAutoActivateAction() const;
  WBool SetAutoActivateVerb(WOleObjectVerb verb);
  WOleObjectVerb GetAutoActivateVerb() const;
  WBool SetActive(WBool on);
  WBool GetActive() const;

  WRect GetRectangle(WBool screen = false) const;
  WBool SetRectangle(const WRect& rect);
  WSize GetObjectExtent() const;
  WBool Move(const WPoint& point);
  WBool SetSize(const WPoint& size);
  WSize GetSize() const;

  WBool GetSelected() const;
  WBool GetOleControl() const;
  WBool GetInsideOut() const;
  WBool GetActivateWhenVisible() const;
  WBool GetOpened() const;
  WBool GetModified() const;
  WBool GetLinked() const;
  WBool GetInvisibleAtRuntime() const;
  WBool GetActsLikeButton() const;
  WBool GetActsLikeLabel() const;
  WBool GetNoUIActivate() const;
  WBool GetAlignable() const;
  WBool GetSimpleFrame() const;
  WBool GetIMEMode() const;
  WBool GetUsingAutomation() const;

  WBool Update();
  WBool DoVerb(WOleObjectVerb verb);
  WBool BreakLink();
  WBool UpdateLink();
  WBool ConvertObject();
  WBool AppendVerbMenu(WMenu* menu, unsigned short first, unsigned short last, WBool flag = true);
  WBool DoAutoActivate(WMouseEventData* data);
  void Select(WBool selected);
  void Repaint();
  void Invalidate(WBool erase = true);
  void DeactivateInplaceObject(WBool keepUI);
  void FreezeControlEvents(WBool freeze);

  // The arguments follow result, and types holds one entry for each of them: with count 2, types
  // needs two entries and two arguments must follow. The compiler cannot check them against types,
  // and C++ promotes variadic arguments, so a short arrives as an int and a float as a double.
  WBool Invoke(WDispIndex index, WMemberID id, WDispatchFlag flags, unsigned count, WVarType* types,
               WVarType resultType, void* result, ...);
  // Takes the arguments as a ready list in place of a count, a type array and variadic values,
  // which suits calls whose argument number is known only at run time.
  WBool Invoke(WDispIndex index, WMemberID id, WDispatchFlag flags, WVarType resultType,
               void* result, WOleParmList& parms);
  WBool Method(WDispIndex index, WMemberID id, unsigned count, WVarType* types, WVarType resultType,
               void* result, ...);
  WBool PropertyGet(WDispIndex index, WMemberID id, WVarType resultType, void* result);
  // Exactly one value follows type, and it must match that type after the variadic promotions.
  WBool PropertyPut(WDispIndex index, WMemberID id, WVarType type, ...);
  // Automation keeps assignment by reference apart from assignment by value: this form stores the
  // object reference itself, where PropertyPut may assign through the object's default property.
  WBool PropertyPutRef(WDispIndex index, WMemberID id, WVarType type, ...);
  WBool IDofName(WDispIndex index, const WString& name, WMemberID& id);
  WOleAutomationErrorInfo GetErrorInfo(WDispIndex index) const;
  WVariant GetLastResult(WDispIndex index) const;
  WVarType GetLastResultType(WDispIndex index) const;

  // The handler is a member pointer that W_CONTROL_EVENT_HANDLER has stripped of its class, so
  // target must be an object of the class the handler was taken from.
  WBool SetOleEventHandler(WObject* target, WDispIndex index, WDispID dispid,
                           WControlEventHandler handler);

  // Data transfer and the object's context menu.
  WBool Clip(WBool cut);
  WBool GetPasteValid() const;
  WBool StartDrag(unsigned long argument, WDragInfo* dragInfo = nullptr, WBool flag1 = false,
                  WBool flag2 = false);
  WBool DoContextMenu(WContextMenuEventData& data);

 private:
  // Has the parameters of the variadic Invoke, with an argument pointer in place of the ellipsis,
  // because a variadic function cannot pass its own ellipsis on to another.
  WBool InvokeList(WDispIndex index, WMemberID id, WDispatchFlag flags, unsigned count,
                   WVarType* types, WVarType resultType, void* result, char* arguments);
  WOleEmbeddedObject* _object;
};
