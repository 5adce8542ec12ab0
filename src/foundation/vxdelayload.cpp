// The system DLLs that many programs never use (OLE, automation, shell, common dialogs, video and
// sound) are linked through delay-load import libraries: each is loaded by its first call. When
// such a DLL, or one function of it, cannot be had, the run-time's delay-load helper would raise
// an exception through the program; its hooks here answer a stub for the function instead. The
// stub pops the caller's arguments, answers the function's failure value and leaves the reason in
// the last-error value (ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND). A DLL that failed to load is
// not tried again.
#include <windows.h>

#include <delayimp.h>

#include <cstring>
#include <utility>

namespace {

// Bytes of arguments each function takes off the stack (0 for cdecl ones), by name in strcmp
// order; made at build time from the toolchain's import libraries.
struct StackRow {
  const char* name;
  unsigned char bytes;
};

constexpr StackRow kOle32[] = {
#include "ole32-stack.inc"
};
constexpr StackRow kOleAut32[] = {
#include "oleaut32-stack.inc"
};
constexpr StackRow kShell32[] = {
#include "shell32-stack.inc"
};
constexpr StackRow kComDlg32[] = {
#include "comdlg32-stack.inc"
};
constexpr StackRow kMsVfw32[] = {
#include "msvfw32-stack.inc"
};
constexpr StackRow kWinMm[] = {
#include "winmm-stack.inc"
};

// What a stub answers.
enum Answer { kZero, kHresult, kMinusOne, kErrorCode, kAnswers };

// Functions whose failure value is not their DLL's usual one.
struct AnswerRow {
  const char* name;
  Answer answer;
};

// OLE and automation functions that answer a pointer, handle, count or BOOL rather than an HRESULT.
const AnswerRow kOleNotHresult[] = {
    {"CoIsOle1Class", kZero},
    {"CoTaskMemAlloc", kZero},
    {"CoTaskMemRealloc", kZero},
    {"OleBuildVersion", kZero},
    {"OleDuplicateData", kZero},
    {"OleGetIconOfClass", kZero},
    {"OleGetIconOfFile", kZero},
    {"OleIsRunning", kZero},
    {"OleMetafilePictFromIconAndLabel", kZero},
    {"StringFromGUID2", kZero},
    {"SysAllocString", kZero},
    {"SysAllocStringByteLen", kZero},
    {"SysAllocStringLen", kZero},
    {"SysReAllocString", kZero},
    {"SysReAllocStringLen", kZero},
    {"SysStringByteLen", kZero},
    {"SysStringLen", kZero},
};

// Shell and common-dialog functions whose 0 means success.
const AnswerRow kZeroIsSuccess[] = {
    {"GetFileTitleA", kMinusOne},
    {"GetFileTitleW", kMinusOne},
    {"SHFileOperationA", kErrorCode},
    {"SHFileOperationW", kErrorCode},
};

struct DelayDll {
  const char* name;
  const StackRow* rows;
  size_t count;
  Answer usual;
  const AnswerRow* others;
  size_t otherCount;
};

template <size_t N, size_t M>
constexpr DelayDll Dll(const char* name, const StackRow (&rows)[N], Answer usual,
                       const AnswerRow (&others)[M]) {
  return {name, rows, N, usual, others, M};
}

const DelayDll kDlls[] = {
    Dll("ole32.dll", kOle32, kHresult, kOleNotHresult),
    Dll("oleaut32.dll", kOleAut32, kHresult, kOleNotHresult),
    Dll("shell32.dll", kShell32, kZero, kZeroIsSuccess),
    Dll("comdlg32.dll", kComDlg32, kZero, kZeroIsSuccess),
    Dll("msvfw32.dll", kMsVfw32, kZero, kZeroIsSuccess),
    Dll("winmm.dll", kWinMm, kZero, kZeroIsSuccess),
};

// More words than any function of the tables takes.
constexpr size_t kMaxWords = 16;

template <size_t N>
constexpr bool FitsStubs(const StackRow (&rows)[N]) {
  for (const StackRow& row : rows)
    if (row.bytes % 4 != 0 || row.bytes / 4 >= kMaxWords) return false;
  return true;
}
static_assert(FitsStubs(kOle32) && FitsStubs(kOleAut32) && FitsStubs(kShell32) &&
                  FitsStubs(kComDlg32) && FitsStubs(kMsVfw32) && FitsStubs(kWinMm),
              "a function takes more argument words than the stubs");

template <Answer A, DWORD Error>
LONG_PTR Fail() {
  ::SetLastError(Error);
  switch (A) {
    case kHresult:
      return HRESULT_FROM_WIN32(Error);
    case kMinusOne:
      return -1;
    case kErrorCode:
      return Error;
    default:
      return 0;
  }
}

// A stdcall function taking N words pops them as the real function would.
template <size_t N>
struct Words {
  DWORD word[N];
};

template <size_t N, Answer A, DWORD Error>
struct Stub {
  static LONG_PTR WINAPI Call(Words<N>) { return Fail<A, Error>(); }
};
template <Answer A, DWORD Error>
struct Stub<0, A, Error> {
  static LONG_PTR WINAPI Call() { return Fail<A, Error>(); }
};

template <DWORD Error, size_t... N>
struct StubTable {
  template <Answer A>
  static FARPROC At(size_t words) {
    static const FARPROC row[] = {
        reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&Stub<N, A, Error>::Call))...};
    return row[words];
  }
  static FARPROC Get(Answer answer, size_t words) {
    switch (answer) {
      case kHresult:
        return At<kHresult>(words);
      case kMinusOne:
        return At<kMinusOne>(words);
      case kErrorCode:
        return At<kErrorCode>(words);
      default:
        return At<kZero>(words);
    }
  }
};

template <DWORD Error, size_t... N>
FARPROC StubFor(Answer answer, size_t words, std::index_sequence<N...>) {
  return StubTable<Error, N...>::Get(answer, words);
}

const DelayDll* FindDll(const char* name) {
  for (const DelayDll& dll : kDlls)
    if (name && ::lstrcmpiA(dll.name, name) == 0) return &dll;
  return nullptr;
}

// The words the function takes; 0 when it is not known (not reached: every function of the
// delay-load libraries is in the tables).
size_t WordsOf(const DelayDll* dll, const char* name) {
  if (!dll) return 0;
  size_t low = 0, high = dll->count;
  while (low < high) {
    size_t mid = (low + high) / 2;
    int order = std::strcmp(dll->rows[mid].name, name);
    if (order == 0) return dll->rows[mid].bytes / 4;
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return 0;
}

Answer AnswerOf(const DelayDll* dll, const char* name) {
  if (!dll) return kZero;
  for (size_t i = 0; i < dll->otherCount; ++i)
    if (std::strcmp(dll->others[i].name, name) == 0) return dll->others[i].answer;
  return dll->usual;
}

FARPROC FailureStub(const DelayLoadInfo* info, DWORD error) {
  const DelayDll* dll = FindDll(info->szDll);
  const char* name = info->dlp.fImportByName ? info->dlp.szProcName : "";
  size_t words = WordsOf(dll, name);
  Answer answer = AnswerOf(dll, name);
  if (error == ERROR_MOD_NOT_FOUND)
    return StubFor<ERROR_MOD_NOT_FOUND>(answer, words, std::make_index_sequence<kMaxWords>());
  return StubFor<ERROR_PROC_NOT_FOUND>(answer, words, std::make_index_sequence<kMaxWords>());
}

// Stands for a DLL that could not be loaded: the helper keeps it as the DLL's handle, so the DLL
// is not tried again, and the notify hook answers stubs for it before any GetProcAddress. It is no
// module's address, so a FreeLibrary of it (two threads failing at once) only fails.
alignas(16) const char g_missingModule[16] = {};

HMODULE MissingModule() { return reinterpret_cast<HMODULE>(const_cast<char*>(g_missingModule)); }

FARPROC WINAPI DelayNotify(unsigned note, PDelayLoadInfo info) {
  if (note == dliNotePreGetProcAddress && info->hmodCur == MissingModule())
    return FailureStub(info, ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC WINAPI DelayFailure(unsigned note, PDelayLoadInfo info) {
  if (note == dliFailLoadLib) return reinterpret_cast<FARPROC>(MissingModule());
  if (note == dliFailGetProc) return FailureStub(info, ERROR_PROC_NOT_FOUND);
  return nullptr;
}

}  // namespace

// The run-time's delay-load helper calls these.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = DelayNotify;
PfnDliHook __pfnDliFailureHook2 = DelayFailure;
}
