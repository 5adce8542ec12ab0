// OLE controls in a container: automation of the control and of an object without IDispatch,
// control events with arguments, ambient properties, focus and property notifications.
#include <vexmol/wolefont.hpp>

#include "embedtest.hpp"

using namespace embedtest;

namespace {

// Index of the control's event interface among the coclass's interfaces (IVxControl is 0).
const WDispIndex eventsIndex = 1;

// Receives control events through OnEvent and copies what each call carried, so that a test can
// check it after the control's fire method has returned. The fields below calls are set by the
// test beforehand and decide what the handler writes back into the arguments.
struct EventLog : WObject {
  struct Call {
    WDispIndex index;
    WDispID dispid;
    int count;
    std::vector<VARTYPE> types;
    std::vector<std::string> texts;
    long number;
  };
  std::vector<Call> calls;
  // Zero means that the number is left alone, so a replacement by 0 cannot be asked for.
  long replaceNumber = 0;
  const char* replaceText = nullptr;
  // Unlike replaceNumber this has no "leave alone" value: it is written into each single VT_I4
  // by-reference argument, so a test that does not set it hands 0 back to the control.
  long byRefAnswer = 0;

  void OnEvent(WDispIndex index, WDispID dispid, WVariant* args, int count) {
    Call c = {index, dispid, count, {}, {}, 0};
    for (int i = 0; i < count; ++i) {
      c.types.push_back(args[i].GetType());
      // A non-string argument gets an empty entry, which keeps texts and types on the same index.
      c.texts.push_back(args[i].GetType() == VT_BSTR
                            ? std::string(static_cast<WString>(args[i]).GetAnsiText())
                            : std::string());
    }
    // Two arguments are taken to be the changed event, number first and string second. The types
    // are not tested here, so another event with two arguments would need its own branch.
    if (count == 2) {
      // The number is logged before it is replaced, so the log holds what the control sent and not
      // the answer.
      c.number = args[0].value.lVal;
      if (replaceNumber) args[0].value.lVal = replaceNumber;
      if (replaceText) args[1] = WVariant(replaceText);
    }
    // The type is tested before plVal is followed, because a single argument can also be an
    // interface pointer. Such an argument is only logged, with number left at 0.
    if (count == 1 && args[0].GetType() == (VT_I4 | VT_BYREF)) {
      c.number = *args[0].value.plVal;
      *args[0].value.plVal = byRefAnswer;
    }
    calls.push_back(c);
  }
};

// Gives each test an initialised container with a live control in it. A failed assertion in SetUp
// keeps the test body from running, so the tests use control without checking it.
class ControlTest : public EmbedTest {
 protected:
  void SetUp() override {
    EmbedTest::SetUp();
    ASSERT_TRUE(container->InitializeContainer());
    control = new WOleObject();
    // Entered in the list before Create, so the object is already there when Create fails and the
    // assertion leaves SetUp.
    objects.push_back(control);
    WRect r = Rect(40, 40, 100, 60);
    ASSERT_TRUE(control->Create(container, VXEMBED_CONTROL_PROGID, &r));
  }
  // Makes the control fire its changed event and returns the number the control holds once the
  // handler is done. A result of -1 means that the call never filled it in.
  LONG FireChanged(const char* text, long value) {
    LONG after = -1;
    WVarType types[2] = {VT_BSTR, VT_I4};
    WString t(text);
    // The trailing arguments follow the order of types: a pointer to the WString for VT_BSTR, then
    // the plain long for VT_I4.
    EXPECT_TRUE(control->Method(-1, VXCTL_FIRECHANGED, 2, types, VT_I4, &after, &t, value));
    return after;
  }
  // Lets the control itself ask its site for an ambient property and hand the answer back as a
  // variant. A refused property still makes Method succeed; the refusal arrives as a VT_ERROR
  // variant with the code in scode.
  WVariant Ambient(DISPID dispid) {
    WVariant value;
    WVarType types[1] = {VT_I4};
    EXPECT_TRUE(control->Method(-1, VXCTL_READAMBIENT, 1, types, VT_VARIANT, &value,
                                static_cast<long>(dispid)));
    return value;
  }
  WOleObject* control = nullptr;
};

}  // namespace

TEST_F(ControlTest, ControlIsBoundToItsOwnDispatchAndTakesItsFlagsFromTheRegistry) {
  EXPECT_TRUE(control->GetOleControl());
  EXPECT_TRUE(control->GetUsingAutomation());
  // Bound to its own IDispatch: any index reaches it.
  WString caption("Caption");
  // The text is put through index 7 and read through index 2, so the round trip only works if both
  // indexes lead to the same dispatch.
  ASSERT_TRUE(control->PropertyPut(7, VXCTL_CAPTION, VT_BSTR, &caption));
  WString back;
  ASSERT_TRUE(control->PropertyGet(2, VXCTL_CAPTION, VT_BSTR, &back));
  EXPECT_EQ(std::string(back.GetAnsiText()), "Caption");
  WMemberID id = 0;
  ASSERT_TRUE(control->IDofName(-1, "FireQuery", id));
  EXPECT_EQ(id, VXCTL_FIREQUERY);
  // OLEMISC_INSIDEOUT | ACTSLIKEBUTTON | ALIGNABLE | SETCLIENTSITEFIRST, from MiscStatus.
  EXPECT_TRUE(control->GetInsideOut());
  EXPECT_TRUE(control->GetActsLikeButton());
  EXPECT_TRUE(control->GetAlignable());
  EXPECT_FALSE(control->GetActsLikeLabel());
  EXPECT_FALSE(control->GetActivateWhenVisible());
  EXPECT_FALSE(control->GetInvisibleAtRuntime());
  EXPECT_FALSE(control->GetSimpleFrame());
  EXPECT_FALSE(control->GetIMEMode());
  // The property-notify sink and the event sink are connected while the control lives.
  EXPECT_EQ(server->State()->propertyAdvised, 1);
  EXPECT_EQ(server->State()->eventsAdvised, 1);
  // Destroy has to take both connections down again, and a later property read has to fail instead
  // of reaching for the control that is gone.
  control->Destroy();
  EXPECT_EQ(server->State()->propertyAdvised, 0);
  EXPECT_EQ(server->State()->eventsAdvised, 0);
  EXPECT_FALSE(control->PropertyGet(-1, VXCTL_CAPTION, VT_BSTR, &back));
}

TEST_F(ControlTest, EventsReachTheHandlerWithArgumentsInDispatchOrder) {
  EventLog log;
  ASSERT_TRUE(control->SetOleEventHandler(&log, eventsIndex, VXEVT_CHANGED,
                                          W_CONTROL_EVENT_HANDLER(&EventLog::OnEvent)));
  // With replaceNumber at 0 the handler changes nothing, so the 7 sent comes back as 7.
  EXPECT_EQ(FireChanged("hello", 7), 7);
  EXPECT_EQ(server->State()->eventAnswer, S_OK);
  ASSERT_EQ(log.calls.size(), 1u);
  // This refers into the vector, so it must not be used after the next event, whose push_back may
  // move the elements.
  const EventLog::Call& c = log.calls[0];
  EXPECT_EQ(c.index, eventsIndex);
  EXPECT_EQ(c.dispid, VXEVT_CHANGED);
  ASSERT_EQ(c.count, 2);
  // Element 0 is the last argument of the event (the VT_I4), element 1 the string.
  EXPECT_EQ(c.types[0], VT_I4);
  EXPECT_EQ(c.number, 7);
  EXPECT_EQ(c.types[1], VT_BSTR);
  EXPECT_EQ(c.texts[1], "hello");

  // A changed number reaches the control; a changed string leaves the control's BSTR as it was.
  log.replaceNumber = 99;
  log.replaceText = "changed";
  // The control sends 1, the handler logs 1 and writes 99 into element 0, and the control reads 99
  // afterwards.
  EXPECT_EQ(FireChanged("again", 1), 99);
  EXPECT_EQ(std::wstring(server->State()->eventTextAfter), L"again");

  // A later registration for the same pair replaces the handler; an event without one
  // answers S_FALSE.
  EventLog other;
  ASSERT_TRUE(control->SetOleEventHandler(&other, eventsIndex, VXEVT_CHANGED,
                                          W_CONTROL_EVENT_HANDLER(&EventLog::OnEvent)));
  FireChanged("third", 3);
  // The first log stays at its two calls, "hello" and "again"; the third event goes to the new
  // handler alone.
  EXPECT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(other.calls.size(), 1u);
  LONG after = 0;
  WVarType types[1] = {VT_I4};
  // The query event has a different dispid and no handler here, so the 10 comes back untouched.
  ASSERT_TRUE(control->Method(-1, VXCTL_FIREQUERY, 1, types, VT_I4, &after, 10L));
  EXPECT_EQ(server->State()->eventAnswer, S_FALSE);
  EXPECT_EQ(after, 10);
}

TEST_F(ControlTest, ByReferenceArgumentsChangeWhatTheControlSees) {
  EventLog log;
  log.byRefAnswer = 42;
  ASSERT_TRUE(control->SetOleEventHandler(&log, eventsIndex, VXEVT_QUERY,
                                          W_CONTROL_EVENT_HANDLER(&EventLog::OnEvent)));
  LONG after = 0;
  WVarType types[1] = {VT_I4};
  // The control passes a pointer to its 10. The handler reads 10 through it and stores 42 in the
  // same place, which the control then returns.
  ASSERT_TRUE(control->Method(-1, VXCTL_FIREQUERY, 1, types, VT_I4, &after, 10L));
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].number, 10);
  EXPECT_EQ(after, 42);
}

TEST_F(ControlTest, InterfaceArgumentsKeepTheControlsReferences) {
  EventLog log;
  ASSERT_TRUE(control->SetOleEventHandler(&log, eventsIndex, VXEVT_ATTACHED,
                                          W_CONTROL_EVENT_HANDLER(&EventLog::OnEvent)));
  LONG refsAfter = -1;
  // The handler only notes the argument's type and takes no reference, so a count other than 1
  // would come from how the arguments were passed on.
  ASSERT_TRUE(control->Method(-1, VXCTL_FIREATTACHED, 0, nullptr, VT_I4, &refsAfter));
  ASSERT_EQ(log.calls.size(), 1u);
  ASSERT_EQ(log.calls[0].count, 1);
  EXPECT_EQ(log.calls[0].types[0], VT_UNKNOWN);
  // The control's own reference is left to it after the sink returned.
  EXPECT_EQ(refsAfter, 1);
  EXPECT_EQ(server->State()->tokenRefs, 0);
}

TEST_F(ControlTest, HandlersSurviveARecreationOfTheControl) {
  EventLog log;
  ASSERT_TRUE(control->SetOleEventHandler(&log, eventsIndex, VXEVT_CHANGED,
                                          W_CONTROL_EVENT_HANDLER(&EventLog::OnEvent)));
  control->Destroy();
  // The same WOleObject is created a second time and no handler is registered again. Exactly one
  // logged call shows that the registration was neither lost nor connected twice.
  ASSERT_TRUE(control->Create(container, VXEMBED_CONTROL_PROGID, nullptr));
  FireChanged("back", 5);
  EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(ControlTest, FrozenEventsGoToTheControlAndNotToOtherObjects) {
  control->FreezeControlEvents(true);
  EXPECT_EQ(server->State()->freezes, 1);
  EXPECT_TRUE(server->State()->frozen);
  control->FreezeControlEvents(false);
  EXPECT_FALSE(server->State()->frozen);
  WOleObject* doc = CreateDocument(container, Rect(0, 0, 10, 10));
  ASSERT_NE(doc, nullptr);
  doc->FreezeControlEvents(true);
  // Both calls on the control were counted, the freeze and the thaw, which makes 2. The call on
  // the document adds nothing.
  EXPECT_EQ(server->State()->freezes, 2);
}

TEST_F(ControlTest, AmbientPropertiesAreAnsweredFromTheContainer) {
  WColor fore, back;
  fore.SetRGB(10, 20, 30);
  back.SetRGB(200, 210, 220);
  form->SetForeColor(fore);
  form->SetBackColor(back);
  container->SetLocaleID(0x0407);
  // One row for each property: the dispid to ask for, the variant type expected and the value,
  // which is compared through the union member that belongs to that type.
  struct Case {
    DISPID dispid;
    VARTYPE type;
    long value;
  } cases[] = {
      {DISPID_AMBIENT_SUPPORTSMNEMONICS, VT_BOOL, VARIANT_TRUE},
      {DISPID_AMBIENT_USERMODE, VT_BOOL, VARIANT_TRUE},
      {DISPID_AMBIENT_UIDEAD, VT_BOOL, VARIANT_FALSE},
      {DISPID_AMBIENT_SHOWHATCHING, VT_BOOL, VARIANT_FALSE},
      {DISPID_AMBIENT_SHOWGRABHANDLES, VT_BOOL, VARIANT_FALSE},
      {DISPID_AMBIENT_LOCALEID, VT_I4, 0x0407},
      {DISPID_AMBIENT_FORECOLOR, VT_I4, static_cast<long>(RGB(10, 20, 30))},
      {DISPID_AMBIENT_BACKCOLOR, VT_I4, static_cast<long>(RGB(200, 210, 220))},
      {DISPID_AMBIENT_DISPLAYNAME, VT_ERROR, DISP_E_MEMBERNOTFOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dispid);
    WVariant v = Ambient(c.dispid);
    // A wrong type ends the test here, since the checks below choose the union member by the
    // expected type.
    ASSERT_EQ(v.GetType(), c.type);
    if (c.type == VT_BOOL) EXPECT_EQ(v.value.boolVal, c.value);
    if (c.type == VT_I4) EXPECT_EQ(v.value.lVal, c.value);
    if (c.type == VT_ERROR) EXPECT_EQ(v.value.scode, c.value);
  }
  // The form's font as an OLE font.
  WVariant font = Ambient(DISPID_AMBIENT_FONT);
  ASSERT_EQ(font.GetType(), VT_DISPATCH);
  // The size is a currency value scaled by 10000, so a form font of 12 points has to come back as
  // 120000.
  WFontDisp disp(static_cast<const _wWPIDispatch*>(font));
  // Wine's OLE font answers the face it realised, so the size is compared.
  EXPECT_EQ(disp.GetSize().int64, static_cast<LONGLONG>(form->GetFont().GetPointSize()) * 10000);
  // Design mode with select handles shows grab handles and hatching.
  control->SetDrawSelectHandles(true);
  container->SetDesignMode(true);
  EXPECT_EQ(Ambient(DISPID_AMBIENT_SHOWHATCHING).value.boolVal, VARIANT_TRUE);
  EXPECT_EQ(Ambient(DISPID_AMBIENT_SHOWGRABHANDLES).value.boolVal, VARIANT_TRUE);
  container->SetUserMode(false);
  EXPECT_EQ(Ambient(DISPID_AMBIENT_USERMODE).value.boolVal, VARIANT_FALSE);
}

TEST_F(ControlTest, AmbientChangesAreNotifiedOncePerChange) {
  VxEmbedState* s = server->State();
  // Counted from here, so notifications sent while the control was being created do not matter.
  LONG before = s->ambientChanges;
  container->SetUserMode(false);
  EXPECT_EQ(s->ambientChanges, before + 1);
  EXPECT_EQ(s->lastAmbient, DISPID_AMBIENT_USERMODE);
  container->SetUIDead(true);
  EXPECT_EQ(s->lastAmbient, DISPID_AMBIENT_UIDEAD);
  before = s->ambientChanges;
  // Design mode notifies grab handles and hatching together, and only when it changes.
  container->SetDesignMode(true);
  EXPECT_EQ(s->ambientChanges, before + 2);
  // Hatching is the last of the two, so the grab handles are notified first.
  EXPECT_EQ(s->lastAmbient, DISPID_AMBIENT_SHOWHATCHING);
  container->SetDesignMode(true);
  EXPECT_EQ(s->ambientChanges, before + 2);
}

TEST_F(ControlTest, AmbientDispatchRefusesWrongCalls) {
  IDispatch* ambient = nullptr;
  ASSERT_HRESULT_SUCCEEDED(
      control->EObject()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)));
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT v;
  VariantInit(&v);
  // The dispid is a known one, but ambient properties can only be read, so a method call is
  // refused.
  EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_METHOD, &none, &v,
                            nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // The interface argument of Invoke is reserved and has to be IID_NULL.
  EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_IDispatch, 0, DISPATCH_PROPERTYGET, &none,
                            &v, nullptr, nullptr),
            E_INVALIDARG);
  // A caller that passes no result variant still gets S_OK for a property that exists.
  EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                            nullptr, nullptr, nullptr),
            S_OK);
  // Given back before the pointer is reused for the second object.
  ambient->Release();
  // An object without a container answers nothing.
  WOleObject loose;
  // Create was never called on this object, yet its EObject still hands out the dispatch
  // interface, so the refusal has to come from Invoke.
  ASSERT_HRESULT_SUCCEEDED(
      loose.EObject()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)));
  EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v,
                            nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  ambient->Release();
}

TEST_F(ControlTest, FocusAndPropertyNotificationsAreEventsOnTheObject) {
  // Counts the events and keeps the last changed dispid. For a request to edit, the verdict
  // travels back in the event data's result: 1 allows the edit and 0 refuses it.
  struct Listener : WObject {
    int got = 0, lost = 0, changed = 0, requested = 0;
    WDispID lastChanged = 0;
    long answer = 1;
    WBool Got(WObject*, WEventData*) { return ++got, true; }
    WBool Lost(WObject*, WEventData*) { return ++lost, true; }
    WBool Changed(WObject*, WEventData* d) {
      lastChanged = static_cast<WPropertyEventData*>(d)->dispid;
      return ++changed, true;
    }
    WBool Request(WObject*, WEventData* d) {
      ++requested;
      d->result = answer;
      return true;
    }
  } l;
  control->SetEventHandler(GotFocusEvent, &l, W_EVENT_HANDLER(&Listener::Got));
  control->SetEventHandler(LostFocusEvent, &l, W_EVENT_HANDLER(&Listener::Lost));
  control->SetEventHandler(PropertyChangedEvent, &l, W_EVENT_HANDLER(&Listener::Changed));
  WVarType types[1] = {VT_I4};
  // The argument is the focus state to report: 1 arrives as the got-focus event and 0 as the
  // lost-focus event.
  ASSERT_TRUE(control->Method(-1, VXCTL_REPORTFOCUS, 1, types, VT_EMPTY, nullptr, 1L));
  ASSERT_TRUE(control->Method(-1, VXCTL_REPORTFOCUS, 1, types, VT_EMPTY, nullptr, 0L));
  EXPECT_EQ(l.got, 1);
  EXPECT_EQ(l.lost, 1);
  // Without a request-edit handler an edit is allowed and the change is reported.
  LONG allowed = -1;
  // The control asks whether property 5 may be edited and, once allowed, reports it as changed, so
  // this one call covers both notifications.
  ASSERT_TRUE(control->Method(-1, VXCTL_REQUESTEDIT, 1, types, VT_I4, &allowed, 5L));
  EXPECT_EQ(allowed, 1);
  EXPECT_EQ(l.changed, 1);
  EXPECT_EQ(l.lastChanged, 5);
  // A handler that answers 0 refuses it.
  control->SetEventHandler(PropertyRequestEditEvent, &l, W_EVENT_HANDLER(&Listener::Request));
  l.answer = 0;
  ASSERT_TRUE(control->Method(-1, VXCTL_REQUESTEDIT, 1, types, VT_I4, &allowed, 6L));
  EXPECT_EQ(allowed, 0);
  EXPECT_EQ(l.requested, 1);
  // Still 1 from the edit of property 5: the refused edit of property 6 is not reported as a
  // change.
  EXPECT_EQ(l.changed, 1);
}

TEST_F(ControlTest, MnemonicsOfTheControlInfoGoToTheControl) {
  // WM_SYSKEYDOWN is the key pressed together with Alt. The other two messages each differ in one
  // point, the missing Alt or the key.
  MSG alt = {form->GetHandle(), WM_SYSKEYDOWN, VXEMBED_MNEMONIC_KEY, 0, 0, {0, 0}};
  MSG plain = {form->GetHandle(), WM_KEYDOWN, VXEMBED_MNEMONIC_KEY, 0, 0, {0, 0}};
  MSG other = {form->GetHandle(), WM_SYSKEYDOWN, 'Q', 0, 0, {0, 0}};
  EXPECT_TRUE(control->EObject()->TranslateControlAccelerator(alt));
  EXPECT_FALSE(control->EObject()->TranslateControlAccelerator(plain));
  EXPECT_FALSE(control->EObject()->TranslateControlAccelerator(other));
  // Only the accepted message reached the control.
  EXPECT_EQ(server->State()->mnemonics, 1);
}

// Built on EmbedTest directly, so no control exists and the container has to be initialised here.
TEST_F(EmbedTest, ObjectWithoutDispatchAnswersOnlyItsInterfaceIndex) {
  ASSERT_TRUE(container->InitializeContainer());
  WOleObject* doc = CreateDocument(container, Rect(0, 0, 20, 20));
  ASSERT_NE(doc, nullptr);
  LONG color = 0;
  EXPECT_TRUE(doc->PropertyGet(0, VXDOC_COLOR, VT_I4, &color));
  // Index -1 asks for the object's own IDispatch, which the document lacks. On the control the
  // same index works, as do 2 and 7.
  EXPECT_FALSE(doc->PropertyGet(-1, VXDOC_COLOR, VT_I4, &color));
  EXPECT_FALSE(doc->PropertyGet(1, VXDOC_COLOR, VT_I4, &color));
  EXPECT_EQ(doc->GetLastResultType(1), 0);
  // An event handler on an object that is no control is kept but never called.
  EXPECT_FALSE(doc->GetOleControl());
}
