// The list box.
#include <vexmol/wlistbox.hpp>
#include <vexmol/wtrace.hpp>

W_CLASS_IMPLEMENT(WListBox, WControl)

namespace {

// The list box's own data source. The library has no data-source class yet, so there is none
// to answer.
void* OwnDataSource(const WListBox*) {
  ::SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

}  // namespace

WListBox::WListBox() {
  W_TRACE_SCOPE("WListBox::WListBox()");
  SetBackColor(WColor(WColorDefault));
  SetForeColor(WColor(WColorDefault));
}

WListBox::~WListBox() {}

void* WListBox::GetInterface(const char* name) const {
  W_TRACE_SCOPE("void* WListBox::GetInterface(const char*) const");
  if (name && ::lstrcmpiA(name, "WDataSource") == 0) return OwnDataSource(this);
  return WObject::GetInterface(name);
}
