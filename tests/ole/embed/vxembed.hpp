// The tests' embedding server: class ids, its interfaces and what it records
// for the tests.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <ole2.h>
#include <windows.h>

// {6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1Axx}
#define VXEMBED_GUID(name, last) \
  DEFINE_GUID(name, 0x6A1F3C20, 0x5B7D, 0x4E19, 0x9C, 0x44, 0x2B, 0x8E, 0x0D, 0x7F, 0x1A, last)
VXEMBED_GUID(LIBID_VxEmbedLib, 0x01);
VXEMBED_GUID(IID_IVxDoc, 0x02);
VXEMBED_GUID(IID_IVxControl, 0x03);
VXEMBED_GUID(DIID_DVxControlEvents, 0x04);
VXEMBED_GUID(CLSID_VxDocument, 0x05);
VXEMBED_GUID(CLSID_VxControl, 0x06);
VXEMBED_GUID(CLSID_VxLink, 0x07);  // a link object whose source is a file
VXEMBED_GUID(CLSID_VxBrokenLink,
             0x08);                   // a link object without a source moniker
VXEMBED_GUID(CLSID_VxMissing, 0x09);  // never registered
VXEMBED_GUID(CLSID_VxInPlace, 0x0A);  // a document that activates in place with its own UI

#define VXEMBED_LIBID_TEXT "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A01}"
#define VXEMBED_DOC_TEXT "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A05}"
#define VXEMBED_CONTROL_TEXT "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A06}"
#define VXEMBED_LINK_TEXT "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A07}"
#define VXEMBED_BROKEN_TEXT "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A08}"
#define VXEMBED_INPLACE_TEXT "{6A1F3C20-5B7D-4E19-9C44-2B8E0D7F1A0A}"
#define VXEMBED_DOC_PROGID "Vexmol.TestDocument"
#define VXEMBED_CONTROL_PROGID "Vexmol.TestControl"
#define VXEMBED_DOC_TYPE "Vexmol Test Document"
#define VXEMBED_INPLACE_PROGID "Vexmol.TestInPlace"
// What the in-place document negotiates: the tool space it asks for at the top,
// its status text, the name it gives the frame and the key it translates itself.
#define VXEMBED_INPLACE_TOOLS 24
#define VXEMBED_INPLACE_STATUS "Tinting in place"
#define VXEMBED_INPLACE_NAME "Vexmol Tint"
#define VXEMBED_INPLACE_KEY VK_F7

// What a document draws: its colour for the content aspect, this one for the
// icon aspect.
#define VXEMBED_DEFAULT_COLOR RGB(0, 128, 255)
#define VXEMBED_ICON_COLOR RGB(255, 0, 0)
// A document of this colour refuses to be saved (the tests' way to fail a save).
#define VXEMBED_UNSAVABLE_COLOR RGB(66, 0, 66)
// Default extent in HIMETRIC.
#define VXEMBED_EXTENT_X 2000
#define VXEMBED_EXTENT_Y 1000
// The control's mnemonic: Alt+K.
#define VXEMBED_MNEMONIC_KEY 'K'
// Where a link object's source file is (created by the tests when they want it
// readable).
#define VXEMBED_LINK_SOURCE L"C:\\vxembed-link-source.txt"

enum { VXDOC_COLOR = 1 };
enum {
  VXCTL_CAPTION = 1,
  VXCTL_FIRECHANGED,
  VXCTL_FIREQUERY,
  VXCTL_READAMBIENT,
  VXCTL_REPORTFOCUS,
  VXCTL_REQUESTEDIT,
  VXCTL_FIREATTACHED
};
enum { VXEVT_CHANGED = 1, VXEVT_QUERY = 2, VXEVT_ATTACHED = 3 };

struct IVxDoc : public IDispatch {
  STDMETHOD(get_Color)(LONG* color) = 0;
  STDMETHOD(put_Color)(LONG color) = 0;
};

struct IVxControl : public IDispatch {
  STDMETHOD(get_Caption)(BSTR* text) = 0;
  STDMETHOD(put_Caption)(BSTR text) = 0;
  STDMETHOD(FireChanged)(BSTR text, LONG value, LONG* after) = 0;
  STDMETHOD(FireQuery)(LONG start, LONG* after) = 0;
  STDMETHOD(ReadAmbient)(LONG dispid, VARIANT* value) = 0;
  STDMETHOD(ReportFocus)(LONG got) = 0;
  STDMETHOD(RequestEdit)(LONG dispid, LONG* allowed) = 0;
  STDMETHOD(FireAttached)(LONG* refsAfter) = 0;
};

// Process-wide record of what the server's objects were asked.
struct VxEmbedState {
  LONG live;
  LONG draws;
  DWORD lastDrawAspect;
  LONG verbs;
  LONG lastVerb;
  HWND verbWindow;
  RECT verbRect;
  BOOL verbHadSite;
  LONG closes;
  WCHAR hostApp[64];
  WCHAR hostDoc[64];
  LONG containerMonikers;
  LONG extentSets;
  SIZEL lastExtent;
  HRESULT eventAnswer;       // of the last event the control fired
  LONG eventValueAfter;      // the VT_I4 argument of Changed after the sink returned
  WCHAR eventTextAfter[64];  // the BSTR argument of Changed after the sink
                             // returned
  LONG freezes;
  LONG frozen;
  LONG ambientChanges;
  DISPID lastAmbient;
  LONG mnemonics;
  LONG cacheCalls;
  LONG cacheSetData;
  LONG saves;
  LONG loads;
  LONG propertyAdvised;  // property-notify sinks connected now
  LONG eventsAdvised;    // event sinks connected now
  // In-place activation of a control (the object negotiates it with its site).
  HRESULT canInPlace;  // the site's CanInPlaceActivate answer
  LONG inPlaceActive;  // 1 while in place
  LONG uiActive;       // 1 while UI-active
  LONG inPlaceDeactivates;
  LONG uiDeactivates;
  RECT contextPosition;  // GetWindowContext's position rectangle
  RECT contextClip;
  OLEINPLACEFRAMEINFO frameInfo;
  BOOL contextHadFrame;
  BOOL contextHadDocument;
  LONG objectRects;
  RECT lastObjectRect;
  // The in-place document's UI negotiation with the frame.
  HWND inPlaceWindow;      // its child window while in place
  HRESULT borderAnswer;    // RequestBorderSpace of its tool space
  LONG borderSets;         // SetBorderSpace calls with widths
  HRESULT insertMenusAnswer;
  LONG menuWidths[6];      // as InsertMenus left them
  HMENU sharedMenu;        // the shared menu while UI-active
  HRESULT setMenuAnswer;
  LONG accelerators;       // keystrokes it took in TranslateAccelerator
  LONG keysOffered;        // key-downs offered to TranslateAccelerator
  LONG resizeBorders;
  LONG tokenRefs;  // references to the object the control's Attached event carries
};

typedef VxEmbedState*(WINAPI* VxEmbedStateOfFn)();
