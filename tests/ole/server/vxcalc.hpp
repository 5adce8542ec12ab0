// The tests' automation server: its ids, its dual interface and what it records of calls.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <ole2.h>
#include <windows.h>

// {5C7E2A10-93B4-4F6E-8D21-7A0F4B6C3E0x}: 1 type library, 2 interface, 3 class.
DEFINE_GUID(LIBID_VxCalcLib, 0x5C7E2A10, 0x93B4, 0x4F6E, 0x8D, 0x21, 0x7A, 0x0F, 0x4B, 0x6C, 0x3E,
            0x01);
DEFINE_GUID(IID_IVxCalc, 0x5C7E2A10, 0x93B4, 0x4F6E, 0x8D, 0x21, 0x7A, 0x0F, 0x4B, 0x6C, 0x3E,
            0x02);
DEFINE_GUID(CLSID_VxCalc, 0x5C7E2A10, 0x93B4, 0x4F6E, 0x8D, 0x21, 0x7A, 0x0F, 0x4B, 0x6C, 0x3E,
            0x03);

#define VXCALC_PROGID "Vexmol.TestCalc"
#define VXCALC_CLSID_TEXT "{5C7E2A10-93B4-4F6E-8D21-7A0F4B6C3E03}"
#define VXCALC_LIBID_TEXT "{5C7E2A10-93B4-4F6E-8D21-7A0F4B6C3E01}"

// Member ids.
enum {
  VXCALC_ADD = 1,
  VXCALC_CONCAT,
  VXCALC_VALUE,
  VXCALC_ITEM,
  VXCALC_SWAP,
  VXCALC_SCALE,
  VXCALC_CHILD,
  VXCALC_FAIL,
  VXCALC_NAME,
  VXCALC_ECHO
};

// Fail(code) raises this error with a full exception record.
#define VXCALC_ERROR_SOURCE L"Vexmol.TestCalc"
#define VXCALC_ERROR_HELPFILE L"vxcalc.hlp"
#define VXCALC_ERROR_HELPCONTEXT 77

struct IVxCalc : public IDispatch {
  STDMETHOD(Add)(LONG a, LONG b, LONG* sum) = 0;
  STDMETHOD(Concat)(BSTR first, BSTR second, BSTR* joined) = 0;
  STDMETHOD(get_Value)(LONG* value) = 0;
  STDMETHOD(put_Value)(LONG value) = 0;
  STDMETHOD(get_Item)(LONG index, BSTR* text) = 0;
  STDMETHOD(put_Item)(LONG index, BSTR text) = 0;
  STDMETHOD(Swap)(LONG* a, LONG* b) = 0;
  STDMETHOD(Scale)(double x, LONG factor, LONG offset, double* r) = 0;
  STDMETHOD(Child)(BSTR name, IDispatch** child) = 0;
  STDMETHOD(Fail)(LONG code) = 0;
  STDMETHOD(get_Name)(BSTR* name) = 0;
  STDMETHOD(Echo)(VARIANT value, VARIANT* copy) = 0;
};

// The last IDispatch::Invoke the server received.
struct VxCalcCall {
  DISPID member;
  WORD flags;
  UINT args;
  UINT namedArgs;
  DISPID namedIds[8];
  VARTYPE types[8];  // rgvarg[i].vt as received
  HRESULT answer;
  LONG invokes;  // Invoke calls so far
};

// Exports of the server DLL (by name, undecorated).
typedef LONG(WINAPI* VxCalcCountFn)();
typedef void(WINAPI* VxCalcLastCallFn)(VxCalcCall*);
