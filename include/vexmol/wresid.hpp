// Resource identifiers: a 16-bit integer id or a private copy of a resource name.
#pragma once
#include "wobject.hpp"

class VXM_API WResourceID : public WObject {
  W_CLASS_IDENTITY(WResourceID)
 public:
  WResourceID(int id);
  // An integer resource (MAKEINTRESOURCE) is taken as its id.
  WResourceID(const char* name);
  WResourceID(const WResourceID& other);
  WResourceID& operator=(const WResourceID& other);
  virtual ~WResourceID();

  WBool Create(int id);
  WBool Create(const char* name);
  WBool Create(const WResourceID& other);

  // The id as resource calls take it: an integer resource or the name.
  const char* GetID() const;
  WInt GetIDAsInt() const;
  // Frees a held name; an integer id is kept.
  void Clear();

 private:
  ULONG_PTR _id;
};
