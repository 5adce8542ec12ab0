/*
 * Counts references and deletes the object when the last one goes. The count starts at zero, so an
 * owner must call Reference first, and the object must come from new because DeleteSelf uses
 * delete.
 */
#include <vexmol/wrefobj.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WReferenceObject, WObject)

WReferenceObject::WReferenceObject() : _referenceCount(0) {}
WReferenceObject::~WReferenceObject() { _referenceCount = 0; }

WLong WReferenceObject::GetReferenceCount() const {
  W_TRACE_SCOPE("WLong WReferenceObject::GetReferenceCount() const");
  return _referenceCount;
}

WLong WReferenceObject::Reference() {
  W_TRACE_SCOPE("WLong WReferenceObject::Reference()");
  return ++_referenceCount;
}

WLong WReferenceObject::Unreference() {
  W_TRACE_SCOPE("WLong WReferenceObject::Unreference()");
  // An object that was never referenced is left alone, not deleted.
  if (_referenceCount <= 0) return 0;
  if (--_referenceCount == 0) {
    DeleteSelf();
    // The literal is needed because the member no longer exists after DeleteSelf.
    return 0;
  }
  return _referenceCount;
}

void WReferenceObject::ReinitSelf() {
  W_TRACE_SCOPE("void WReferenceObject::ReinitSelf()");
  _referenceCount = 0;
}

void WReferenceObject::DeleteSelf() {
  W_TRACE_SCOPE("void WReferenceObject::DeleteSelf()");
  delete this;
}
