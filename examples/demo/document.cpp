// The demo's OLE container: a form whose document holds a shape of the demo's own server
// (examples/shape). Each run makes the document, saves it to a file and reopens it from there.
#include <vexmol/wform.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleobject.hpp>

#include <cstdio>
#include <string>

#include "demo_box.hpp"
#include "vxshape.hpp"

namespace {

class DocumentForm : public WForm {
 public:
  ~DocumentForm() override {
    if (container) {
      container->UninitializeContainer();
      delete container;
    }
    if (server) {
      typedef HRESULT(WINAPI * RegisterFn)();
      auto unregister = reinterpret_cast<RegisterFn>(
          reinterpret_cast<void*>(GetProcAddress(server, "DllUnregisterServer")));
      if (unregister) unregister();
      FreeLibrary(server);
    }
    if (oleStarted) WOleUnInitialize();
  }
  bool oleStarted = false;
  HMODULE server = nullptr;
  WOleContainer* container = nullptr;
  WOleObject shape;  // the shape as made; the reopened document's objects are the library's
};

// The server beside the demo, registered while the demo runs.
HMODULE RegisterShapeServer() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  while (n > 0 && path[n - 1] != '\\') --n;
  lstrcpyA(path + n, "vxshape.dll");
  HMODULE server = LoadLibraryA(path);
  if (!server) return nullptr;
  typedef HRESULT(WINAPI * RegisterFn)();
  auto reg = reinterpret_cast<RegisterFn>(
      reinterpret_cast<void*>(GetProcAddress(server, "DllRegisterServer")));
  if (!reg || FAILED(reg())) {
    FreeLibrary(server);
    return nullptr;
  }
  return server;
}

}  // namespace

WWindow* OpenDocumentForm(std::string& report) {
  DocumentForm* form = new DocumentForm;
  form->oleStarted = WOleInitialize();
  form->server = form->oleStarted ? RegisterShapeServer() : nullptr;
  if (!form->server || !form->Create(nullptr, Box(20, 480, 300, 190), "vexmol OLE container")) {
    report = "the OLE container could not start";
    delete form;
    return nullptr;
  }
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  WString path(std::string(folder).append("vexmol-demo.vxd").c_str());
  form->container = new WOleContainer(form);
  WRect where = Box(20, 15, 220, 120);
  int objects = 0;
  if (form->container->InitializeContainer(nullptr) &&
      form->shape.Create(form->container, WString(VXSHAPE_PROGID), &where) &&
      form->container->SaveContainer(&path) && form->container->LoadContainer(path)) {
    for (WOleObject* o = form->container->GetFirstObject(); o;
         o = form->container->GetNextObject(o))
      ++objects;
  }
  char line[MAX_PATH + 64];
  std::snprintf(line, sizeof line, "%d object(s) reopened from %s", objects,
                path.GetAnsiText() ? path.GetAnsiText() : "");
  report = line;
  form->SetText("vexmol OLE container: vexmol-demo.vxd");
  form->Show();
  return form;
}
