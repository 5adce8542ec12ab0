// A form made an OLE container document: Insert embeds a shape of the example server
// (examples/shape, registered under its ProgID), Save writes the document to a compound file
// and Reopen loads the objects back from it. The file is the first argument (shapes.vxd by
// default).
#include <vexmol/wapplication.hpp>
#include <vexmol/wbutton.hpp>
#include <vexmol/wform.hpp>
#include <vexmol/wlabel.hpp>
#include <vexmol/woleapp.hpp>
#include <vexmol/wolecontainer.hpp>
#include <vexmol/woleobject.hpp>
#include <vexmol/wthread.hpp>

#include <cstdio>
#include <list>
#include <memory>
#include <vector>

#include "vxshape.hpp"

class ContainerApp : public WExeApplication {
 public:
  explicit ContainerApp(const char* file) : file(file) {
    SetEventHandler(RunEvent, this, W_EVENT_HANDLER(&ContainerApp::OnRun));
  }

  WBool OnRun(WObject*, WEventData*) {
    if (!WOleInitialize()) return true;  // OLE is started per thread
    form.Create(nullptr, WRect(RECT{100, 100, 520, 400}), "vexmol container");
    form.SetEventHandler(DestroyEvent, this, W_EVENT_HANDLER(&ContainerApp::OnDestroy));
    form.SetEventHandler(NewObjectEvent, this, W_EVENT_HANDLER(&ContainerApp::OnNewObject));
    AddButton(insert, 10, "Insert", &ContainerApp::OnInsert);
    AddButton(save, 100, "Save", &ContainerApp::OnSave);
    AddButton(reopen, 190, "Reopen", &ContainerApp::OnReopen);
    status.Create(&form, WRect(RECT{280, 14, 410, 34}), "");
    {
      WOleContainer container(&form);
      document = &container;
      container.InitializeContainer();
      Report("Empty document");
      WCurrentThread::ProcessMessages();
      container.UninitializeContainer();
      document = nullptr;
    }
    inserted.clear();
    loaded.clear();
    WOleUnInitialize();
    return true;
  }

  // Each new object goes below the last one; the program keeps the objects it makes.
  WBool OnInsert(WObject*, WEventData*) {
    WRect where(RECT{10, 50 + 60 * Count(), 130, 100 + 60 * Count()});
    inserted.emplace_back();
    Report(inserted.back().Create(document, WString(VXSHAPE_PROGID), &where) ? "Inserted"
                                                                             : "Not inserted");
    return true;
  }

  WBool OnSave(WObject*, WEventData*) {
    Report(document->SaveContainer(&file) ? "Saved" : "Not saved");
    return true;
  }

  // The container makes a WOleObject for each object it loads from the file; the program
  // owns it.
  WBool OnNewObject(WObject*, WEventData* event) {
    loaded.emplace_back(static_cast<WNewObjectEventData*>(event)->object);
    return false;
  }

  // The document's objects are made again from the file. The former ones no longer belong
  // to the container and are deleted; a document that did not open keeps them.
  WBool OnReopen(WObject*, WEventData*) {
    std::vector<std::unique_ptr<WOleObject>> former;
    former.swap(loaded);
    WBool reopened = document->LoadContainer(file);
    if (reopened) {
      inserted.clear();
    } else {
      for (auto& object : former) loaded.push_back(std::move(object));
    }
    Report(reopened ? "Reopened" : "Not reopened");
    return true;
  }

  WBool OnDestroy(WObject*, WEventData*) {
    Quit(0);
    return false;
  }

 private:
  int Count() const {
    int count = 0;
    for (WOleObject* o = document->GetFirstObject(); o; o = document->GetNextObject(o)) ++count;
    return count;
  }
  void Report(const char* what) {
    char line[64];
    std::snprintf(line, sizeof line, "%s: %d object(s)", what, Count());
    status.SetText(line);
  }
  void AddButton(WCommandButton& button, int x, const char* text,
                 WBool (ContainerApp::*handler)(WObject*, WEventData*)) {
    button.Create(&form, WRect(RECT{x, 10, x + 80, 38}), text);
    button.SetEventHandler(ClickEvent, this, W_EVENT_HANDLER(handler));
  }

  WString file;
  WForm form;
  WCommandButton insert, save, reopen;
  WLabel status;
  WOleContainer* document = nullptr;
  std::list<WOleObject> inserted;
  std::vector<std::unique_ptr<WOleObject>> loaded;
};

int main(int argc, char** argv) {
  ContainerApp app(argc > 1 ? argv[1] : "shapes.vxd");
  return app.EntryPoint(reinterpret_cast<UINT_PTR>(GetModuleHandleA(nullptr)), 0, GetCommandLineA(),
                        SW_SHOWNORMAL);
}
