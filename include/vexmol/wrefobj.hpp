// Base of every shared state object behind a handle class: a plain reference count.
#pragma once
#include "wobject.hpp"

class VXM_API WReferenceObject : public WObject {
  W_CLASS_IDENTITY(WReferenceObject)
 public:
  WReferenceObject();
  virtual ~WReferenceObject();

  virtual WLong GetReferenceCount() const;
  virtual WLong Reference();
  virtual WLong Unreference();
  virtual void ReinitSelf();
  virtual void DeleteSelf();

 protected:
  WLong _referenceCount;
};
