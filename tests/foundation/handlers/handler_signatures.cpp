// Handlers given to W_EVENT_HANDLER. Built with HANDLER_CASE 0, every right signature compiles
// and the macro yields the member function as a WEventHandler; every other case names one wrong
// signature, which must not compile.
#include <vexmol/wevent.hpp>

// The type is incomplete here, so the compiler cannot see whether it derives from WEventData; case
// 0 still requires DeclaredRecord, which takes a pointer to it, to be accepted.
class WPaintEventData;  // a record only declared here

class Record : public WEventData {};
class Source : public WObject {};
class NotARecord {};
// Handle has the parameters and result of Target::Plain, so in case 12 the class, which has no
// WObject base, is the only thing wrong.
class NotAnObject {
 public:
  WBool Handle(WObject*, WEventData*) { return true; }
};

class Target : public WEventGenerator {
 public:
  WBool Plain(WObject*, WEventData*) { return true; }
  WBool DerivedRecord(WObject*, Record*) { return true; }
  WBool DerivedSource(Source*, WEventData*) { return true; }
  WBool DeclaredRecord(WObject*, WPaintEventData*) { return true; }
  // From C++17 on, noexcept is part of a function's type, so a pointer to this member has another
  // type than one to Plain.
  WBool NoThrow(WObject*, WEventData*) noexcept { return true; }
  WBool Const(WObject*, WEventData*) const { return true; }

  void ReturnsNothing(WObject*, WEventData*) {}
  int ReturnsInt(WObject*, WEventData*) { return 1; }
  WBool NoParameters() { return true; }
  WBool OneParameter(WObject*) { return true; }
  WBool ThreeParameters(WObject*, WEventData*, int) { return true; }
  WBool SwappedParameters(WEventData*, WObject*) { return true; }
  WBool IntegerParameters(int, int) { return true; }
  WBool ByReference(WObject&, WEventData&) { return true; }
  WBool RecordNotARecord(WObject*, NotARecord*) { return true; }
  // The address of a static member is an ordinary function pointer, not a pointer to member, so
  // case 10 is wrong although the parameters match Plain's.
  static WBool Static(WObject*, WEventData*) { return true; }
};

// A class reaching WObject through a virtual base: its member functions cannot be converted to
// WObject's.
class VirtualTarget : public virtual WObject {
 public:
  WBool Handle(WObject*, WEventData*) { return true; }
};

WBool Free(WObject*, WEventData*) { return true; }

#if HANDLER_CASE == 0
// Casts the member pointer straight to WEventHandler and compares, so a macro that yielded a
// different member would show. An undefined HANDLER_CASE counts as 0 in the preprocessor, which
// makes this the default build too.
template <class F>
bool Same(F fn, WEventHandler expected) {
  return expected == reinterpret_cast<WEventHandler>(fn);
}

int main() {
  bool same = Same(&Target::Plain, W_EVENT_HANDLER(&Target::Plain)) &&
              Same(&Target::DerivedRecord, W_EVENT_HANDLER(&Target::DerivedRecord)) &&
              Same(&Target::DerivedSource, W_EVENT_HANDLER(&Target::DerivedSource)) &&
              Same(&Target::DeclaredRecord, W_EVENT_HANDLER(&Target::DeclaredRecord)) &&
              Same(&Target::Const, W_EVENT_HANDLER(&Target::Const)) &&
              W_EVENT_HANDLER(&Target::NoThrow) != nullptr;
  // The handlers run as handlers.
  Target target;
  // A plain WEventData is enough because only Plain and Const are called; DerivedRecord expects a
  // Record and is compared without being run.
  WEventData data;
  WEventHandler plain = W_EVENT_HANDLER(&Target::Plain);
  WEventHandler constant = W_EVENT_HANDLER(&Target::Const);
  return same && (target.*plain)(&target, &data) && (target.*constant)(&target, &data) ? 0 : 1;
}
#else
// Each numbered case supplies a single initializer, so a build that fails here can be put down to
// that one signature.
WEventHandler wrong[] = {
#if HANDLER_CASE == 1
    W_EVENT_HANDLER(&Target::ReturnsNothing)
#elif HANDLER_CASE == 2
    W_EVENT_HANDLER(&Target::ReturnsInt)
#elif HANDLER_CASE == 3
    W_EVENT_HANDLER(&Target::NoParameters)
#elif HANDLER_CASE == 4
    W_EVENT_HANDLER(&Target::OneParameter)
#elif HANDLER_CASE == 5
    W_EVENT_HANDLER(&Target::ThreeParameters)
#elif HANDLER_CASE == 6
    W_EVENT_HANDLER(&Target::SwappedParameters)
#elif HANDLER_CASE == 7
    W_EVENT_HANDLER(&Target::IntegerParameters)
#elif HANDLER_CASE == 8
    W_EVENT_HANDLER(&Target::ByReference)
#elif HANDLER_CASE == 9
    W_EVENT_HANDLER(&Target::RecordNotARecord)
#elif HANDLER_CASE == 10
    W_EVENT_HANDLER(&Target::Static)
#elif HANDLER_CASE == 11
    W_EVENT_HANDLER(&Free)
#elif HANDLER_CASE == 12
    W_EVENT_HANDLER(&NotAnObject::Handle)
#elif HANDLER_CASE == 13
    W_EVENT_HANDLER(&VirtualTarget::Handle)
#endif
};
int main() { return 0; }
#endif
