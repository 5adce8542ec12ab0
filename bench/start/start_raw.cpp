// The raw client of the start-up benchmark: the same window and button as the library client,
// made with the system calls, with USER32, GDI32 and COMCTL32 loaded. With "all" it also loads
// the system DLLs the library needs only for some services, as the library once did at start.
// Its posted click signals the launcher's event (argv[1]) from the window procedure; exit code 0
// when that click was handled.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

namespace {

const int kButton = 100;
HANDLE g_event = nullptr;
bool g_clicked = false;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButton && HIWORD(wParam) == BN_CLICKED) {
        g_clicked = SetEvent(g_event) != FALSE;
        DestroyWindow(window);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !(g_event = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]))) return 2;
  if (argc > 2 && std::strcmp(argv[2], "all") == 0) {
    const char* dlls[] = {"ole32.dll",    "oleaut32.dll", "shell32.dll",
                          "comdlg32.dll", "msvfw32.dll",  "winmm.dll"};
    for (const char* dll : dlls)
      if (!LoadLibraryA(dll)) return 3;
  }
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA cls = {};
  cls.lpfnWndProc = Procedure;
  cls.hInstance = instance;
  cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
  cls.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  cls.lpszClassName = "StartRawForm";
  if (!RegisterClassA(&cls)) return 4;
  HWND form = CreateWindowExA(0, cls.lpszClassName, "Start-up", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              100, 100, 320, 200, nullptr, nullptr, instance, nullptr);
  if (!form) return 5;
  HWND button =
      CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 110, 70, 100, 30,
                      form, reinterpret_cast<HMENU>(kButton), instance, nullptr);
  if (!button) return 6;
  PostMessageA(form, WM_COMMAND, MAKEWPARAM(kButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return g_clicked ? 0 : 1;
}
