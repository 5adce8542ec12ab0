// A container form of the interaction tests: the embedding tests' form and
// container with an open untitled document, the objects it announces and the
// library's own message loop.
#pragma once
#include <vexmol/wthread.hpp>

#include <functional>
#include <vector>

#include "embedtest.hpp"
#include "vxinput.hpp"

namespace olecont {

using embedtest::Rect;
using vxtest::LibraryPumpUntil;

// Runs the library's loop until no message is left.
inline void Drain() {
  LibraryPumpUntil([] { return true; }, 0);
}

// The objects announced with NewObjectEvent.
class NewObjects : public WObject {
 public:
  WBool OnNew(WObject*, WEventData* data) {
    seen.push_back(static_cast<WNewObjectEventData*>(data)->object);
    return false;
  }
  std::vector<WOleObject*> seen;
};

class ContainerTest : public embedtest::EmbedTest {
 protected:
  void SetUp() override {
    embedtest::EmbedTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(container->InitializeContainer(nullptr));
    form->SetEventHandler(NewObjectEvent, &announced, W_EVENT_HANDLER(&NewObjects::OnNew));
    Drain();
  }
  WOleEmbeddedObjectHandler* Site() const { return container->IContainer()->GetContainerSite(); }
  // A document object the test owns, at a rectangle in form pixels.
  WOleObject* Make(const WRect& r) {
    WOleObject* o = CreateDocument(container, r);
    EXPECT_NE(o, nullptr);
    return o;
  }
  WInt Count() const { return Site()->GetObjectCount(); }

  NewObjects announced;
};

}  // namespace olecont
