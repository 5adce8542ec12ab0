// Helper routines of the library's OLE code: drawing of object frames and handles, task memory,
// object descriptors, storages, metafile pictures, registry look-ups, text conversion, HIMETRIC.
#pragma once
#include <ole2.h>

#include "wstring.hpp"

typedef IUnknown _wWPIUnknown;

extern "C++" {

VXM_API void WOleReleaseInterface(const _wWPIUnknown* unknown);

// Drawing; the device context's selections, colours and background mode are kept.
VXM_API void WOleDrawHandle(HDC hdc, int left, int top, int size, WBool invert, WBool black);
VXM_API void WOleDrawObjectHandles(const RECT* rect, HDC hdc, DWORD flags, int size, WBool black);
VXM_API void WOleDrawOpenShading(const RECT* rect, HDC hdc, DWORD type, int width);
VXM_API void WOleDrawObjectFrame(const RECT* rect, HDC hdc, WBool dashed);

// Memory and interfaces.
VXM_API void* WOleTaskAlloc(ULONG size);
VXM_API HRESULT WOleTaskFree(void* pointer, IMalloc* allocator);
VXM_API void* WOleQueryInterface(IUnknown* unknown, REFIID iid);
VXM_API ULONG WOleRelease(IUnknown* unknown);
VXM_API ULONG WOleReleaseChecked(IUnknown* unknown, const char* text);
VXM_API HGLOBAL WOleDuplicateGlobal(HGLOBAL block);
VXM_API DVTARGETDEVICE* WOleCopyTargetDevice(const DVTARGETDEVICE* device);
VXM_API WBool WOleCopyFormatEtc(FORMATETC* target, const FORMATETC* source);
VXM_API DWORD WOleMouseKeyState(DWORD keys);

// Object helpers.
VXM_API HRESULT OleStdSwitchDisplayAspect(IOleObject* object, DWORD* currentAspect, DWORD newAspect,
                                          HGLOBAL iconMetafile, WBool deleteOldAspect,
                                          WBool setUpViewAdvise, IAdviseSink* adviseSink,
                                          WBool* mustUpdate);
VXM_API HGLOBAL WOleGetObjectDescriptor(IOleObject* object, LPCOLESTR sourceOfCopy,
                                        DWORD drawAspect, POINTL point, const SIZEL* size);
VXM_API HGLOBAL WOleMakeObjectDescriptor(REFCLSID clsid, DWORD drawAspect, SIZEL size, POINTL point,
                                         DWORD miscStatus, LPCOLESTR fullUserType,
                                         LPCOLESTR sourceOfCopy);
VXM_API IStorage* WOleCreateStorageOnGlobal(HGLOBAL block, WBool deleteOnRelease, DWORD mode);
VXM_API IStorage* WOleCreateTempStorage(WBool inMemory, DWORD mode);
VXM_API HRESULT WOleSaveToData(IPersistStorage* persistStorage, const FORMATETC* format,
                               STGMEDIUM* medium);
VXM_API HGLOBAL WOleGetMetafilePicture(IUnknown* object, DWORD aspect, const SIZEL* size,
                                       DVTARGETDEVICE* targetDevice);
VXM_API HGLOBAL WOleFreeMetafilePicture(HGLOBAL metafilePicture);
VXM_API HANDLE WOleCopyData(IDataObject* dataObject, CLIPFORMAT format,
                            DVTARGETDEVICE* targetDevice, DWORD aspect, STGMEDIUM* medium);
VXM_API HRESULT WOleSetIconInCache(IUnknown* object, HGLOBAL metafilePicture);

// Registry and classes.
VXM_API ULONG WOleGetUserType(REFCLSID clsid, char* buffer, ULONG size, HKEY key);
VXM_API WString WOleGetClassUserType(REFCLSID clsid);
VXM_API HRESULT WOleDoConvert(IStorage* storage, REFCLSID newClsid);
VXM_API HRESULT WOleDoTreatAs(const char* userType, REFCLSID oldClsid, REFCLSID newClsid);
VXM_API WBool WOleStringFromCLSID(REFCLSID clsid, WString& text);
VXM_API WBool WOleProgIDFromCLSID(REFCLSID clsid, WString& text);
VXM_API WString WOleProgIDToCLSIDString(const WString& progId);
// The registered type library path of a class (the win32 path as registered); false when the
// class, its type library or the path is not registered.
VXM_API WBool FindTypeLibPath(REFCLSID clsid, WString& path);

// Text conversion between UTF-16 and the ANSI code page.
VXM_API WBool WOleWideToAnsiBuffer(LPCWSTR wide, char* buffer, int length);
VXM_API WBool WOleAnsiToWideAlloc(const char* ansi, wchar_t** wide, int* length);
VXM_API WBool WOleWideToAnsiAlloc(LPCWSTR wide, char** ansi, int* length, WBool taskAllocator);
VXM_API WBool WOleWideToWString(LPCWSTR wide, WString& text);
VXM_API void WOleWideToNarrowCopy(LPCWSTR wide, char* buffer, int count);
VXM_API void WOleNarrowToWideCopy(const char* narrow, wchar_t* buffer, int count);
// Frees a block of WOleAnsiToWideAlloc or of WOleWideToAnsiAlloc from the heap.
VXM_API void WOleFreeAlloc(void* block);

// Device pixels to HIMETRIC (toDevice false) or back; the screen when hdc is null.
VXM_API void WOleConvertHimetric(RECT* rect, HDC hdc, WBool toDevice);
}
