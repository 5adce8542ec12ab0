// Server locks by ProgID or class id, and running objects found in the Running Object Table.
#include <new>
#include <vexmol/woleapp.hpp>
#include <vexmol/woleutil.hpp>

#include "vxole.hpp"

namespace {

// Keeps COM servers running on behalf of the process. WOleLockServer turns a ProgID or braced
// class id into one class string, looks for it in the list from lockHead, and either raises that
// node's count or starts the server and appends a node. WOleUnlockServer lowers the count and, at
// the last one, stops the server and unlinks the node. WOleConnect does not use the list: it
// searches the Running Object Table for an object of the class and hands over a reference.
struct ServerLock {
  ServerLock* previous;
  ServerLock* next;
  LONG count;
  WString classString;
  IClassFactory* factory;
  IUnknown* object;
};

// One list a process, not guarded (see WOleInitialize).
ServerLock* lockHead = nullptr;

// The braced class-id string of a name: "{...}" as it stands, else a ProgID's class.
WString ClassStringOf(const WString& name) {
  if (name.GetAnsiText()[0] == '{') return name;
  return WOleProgIDToCLSIDString(name);
}

// The name is resolved first, so a ProgID and the braced id of its class find the same node.
ServerLock* FindServerLock(const WString& name) {
  WString cls = ClassStringOf(name);
  if (cls.GetEmpty()) return nullptr;
  for (ServerLock* n = lockHead; n; n = n->next)
    if (WString::Compare(n->classString, cls, false) == 0) return n;
  return nullptr;
}

// The node is filled in only after the last step that can fail, so on false it still holds no
// references and the caller just deletes it.
WBool StartServer(ServerLock& node, const WString& cls) {
  CLSID clsid;
  if (cls.GetEmpty() || FAILED(CLSIDFromString(const_cast<LPOLESTR>(cls.GetUnicodeText()), &clsid)))
    return false;
  IClassFactory* factory = nullptr;
  if (FAILED(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, nullptr,
                              IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
      !factory)
    return false;
  IUnknown* object = nullptr;
  if (FAILED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
      !object) {
    factory->Release();
    return false;
  }
  OleRun(object);
  OleLockRunning(object, TRUE, TRUE);
  factory->LockServer(TRUE);
  node.count = 1;
  node.classString = cls;
  node.factory = factory;
  node.object = object;
  return true;
}

// Undoes StartServer: the running lock goes before the object reference, and the factory's server
// lock before the factory itself.
WBool StopServer(ServerLock& node) {
  if (!node.factory) return false;
  if (node.object) {
    OleLockRunning(node.object, FALSE, TRUE);
    node.object->Release();
  }
  node.factory->LockServer(FALSE);
  node.factory->Release();
  node.factory = nullptr;
  node.object = nullptr;
  node.count = 0;
  return true;
}

void Unlink(ServerLock* node) {
  if (node->previous)
    node->previous->next = node->next;
  else
    lockHead = node->next;
  if (node->next) node->next->previous = node->previous;
  delete node;
}

HRESULT FindRunningObject(REFCLSID wanted, IUnknown** found) {
  IRunningObjectTable* table = nullptr;
  if (FAILED(GetRunningObjectTable(0, &table)) || !table) return S_FALSE;
  IEnumMoniker* e = nullptr;
  HRESULT answer = S_FALSE;
  if (SUCCEEDED(table->EnumRunning(&e)) && e) {
    IMoniker* moniker = nullptr;
    // Takes one moniker at a time and stops at the first object whose IPersist reports the wanted
    // class.
    while (answer != S_OK && e->Next(1, &moniker, nullptr) == S_OK) {
      IUnknown* object = nullptr;
      if (SUCCEEDED(table->GetObject(moniker, &object)) && object) {
        IPersist* persist = nullptr;
        CLSID clsid;
        if (SUCCEEDED(object->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist))) &&
            persist) {
          if (SUCCEEDED(persist->GetClassID(&clsid)) && IsEqualCLSID(clsid, wanted)) {
            // This reference goes to the caller; the Release below gives up the one from
            // GetObject.
            object->AddRef();
            *found = object;
            answer = S_OK;
          }
          persist->Release();
        }
        object->Release();
      }
      moniker->Release();
    }
    e->Release();
  }
  table->Release();
  return answer;
}

}  // namespace

void VxOleEmptyServerLocks() { lockHead = nullptr; }

WBool WOleLockServer(const WString& name) {
  // Locking by ProgID and then by class id leaves one node with count 2, and two unlocks stop the
  // server.
  if (ServerLock* found = FindServerLock(name)) {
    ++found->count;
    return true;
  }
  ServerLock* node =
      new (std::nothrow) ServerLock{nullptr, nullptr, 0, WString(), nullptr, nullptr};
  if (!node) return false;
  if (!StartServer(*node, ClassStringOf(name))) {
    delete node;
    return false;
  }
  if (!lockHead) {
    lockHead = node;
  } else {
    ServerLock* last = lockHead;
    while (last->next) last = last->next;
    last->next = node;
    node->previous = last;
  }
  return true;
}

WBool WOleUnlockServer(const WString& name) {
  ServerLock* node = FindServerLock(name);
  if (!node) return false;
  if (node->count > 1) {
    --node->count;
    return true;
  }
  WBool released = StopServer(*node);
  Unlink(node);
  return released;
}

WBool WOleUnlockAllServers() {
  WBool all = true;
  // Unlinking moves lockHead on, so the loop ends even when a StopServer fails.
  while (lockHead) {
    if (!StopServer(*lockHead)) all = false;
    Unlink(lockHead);
  }
  return all;
}

WBool WOleConnect(const WString& name, const _wWPIUnknown*& object) {
  WString cls = ClassStringOf(name);
  CLSID clsid;
  if (cls.GetEmpty() || FAILED(CLSIDFromString(const_cast<LPOLESTR>(cls.GetUnicodeText()), &clsid)))
    return false;
  IUnknown* found = nullptr;
  if (FindRunningObject(clsid, &found) != S_OK) return false;
  // The caller owns this reference; on failure object is left as it was.
  object = found;
  return true;
}

WBool WOleConnect(const WString& name, const _wWPIDispatch*& object) {
  const _wWPIUnknown* unknown = nullptr;
  if (!WOleConnect(name, unknown)) return false;
  IDispatch* dispatch = nullptr;
  IUnknown* u = const_cast<IUnknown*>(unknown);
  HRESULT hr = u->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  // dispatch carries its own reference, so the one from the Running Object Table is given up on
  // success and failure alike.
  u->Release();
  if (FAILED(hr) || !dispatch) return false;
  object = dispatch;
  return true;
}
