// A stand-in video DLL without the functions the library imports from the real one: the test of
// a DLL that loads but lacks a function (Wine uses it only for the program copy whose overrides
// ask for the native DLL).
#include <windows.h>

extern "C" __declspec(dllexport) int VxStandIn() { return 1; }
