// Basic definitions shared by every vexmol header: export macro, scalar and handle types.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// CreateEvent is the name of a library event; call the system's CreateEventA/W by name.
#undef CreateEvent

#ifdef VEXMOL_BUILDING
#define VXM_API __declspec(dllexport)
#else
#define VXM_API __declspec(dllimport)
#endif

typedef bool WBool;
typedef int WInt;
typedef unsigned int WUInt;
typedef long WLong;
typedef unsigned long WULong;
typedef short WShort;
typedef unsigned short WUShort;
typedef char WChar;
typedef unsigned char WByte;
typedef unsigned long WStyle;
typedef unsigned int WNotify;
typedef LPARAM WNotifyInfo;
typedef unsigned long WClassID;
typedef long WEventID;

typedef HWND WWindowHandle;
typedef HDC WDeviceHandle;
typedef HFONT WFontHandle;
typedef HBITMAP WBitmapHandle;
typedef HBRUSH WBrushHandle;
typedef HPEN WPenHandle;
typedef HPALETTE WPaletteHandle;
typedef HICON WIconHandle;
typedef HCURSOR WCursorHandle;
typedef struct _IMAGELIST* WImageListHandle;
typedef HRGN WRegionHandle;
typedef HENHMETAFILE WMetafileHandle;
typedef HGLOBAL WMemoryHandle;
typedef HMENU WMenuHandle;
typedef HMODULE WModuleHandle;
typedef HANDLE WSemaphoreHandle;
