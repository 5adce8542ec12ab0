/* A scripted driver manager for the ODBC tests: return codes no real driver gives on demand.
   The scenario is read from the environment variable VEXMOL_STANDIN:
     errors     SQLDriverConnect fails with two error records
     stmterrors SQLExecDirect fails with two statement records
     needdata   SQLExecDirect and SQLExecute answer SQL_NEED_DATA
     long       the completed connection string is 1500 characters long
   Any other value connects and runs every statement with a result of one integer column.
   SQLExtendedFetch is not exported on purpose. */
#include <windows.h>
#include <stdlib.h>
#include <string.h>

typedef struct Record {
  char state[6];
  long native;
  char message[64];
} Record;

typedef struct Handle {
  int kind; /* 1 environment, 2 connection, 3 statement */
  Record records[4];
  int count;
} Handle;

#define API __declspec(dllexport) short __stdcall

static int Scenario(const char* name) {
  char value[32] = "";
  GetEnvironmentVariableA("VEXMOL_STANDIN", value, sizeof(value));
  return strcmp(value, name) == 0;
}

static Handle* NewHandle(int kind) {
  Handle* h = (Handle*)calloc(1, sizeof(Handle));
  if (h) h->kind = kind;
  return h;
}

static void Push(Handle* h, const char* state, long native, const char* message) {
  if (!h || h->count >= 4) return;
  Record* r = &h->records[h->count++];
  lstrcpynA(r->state, state, sizeof(r->state));
  r->native = native;
  lstrcpynA(r->message, message, sizeof(r->message));
}

static void Copy(unsigned char* out, short max, short* length, const char* text) {
  size_t n = strlen(text);
  if (length) *length = (short)n;
  if (!out || max <= 0) return;
  if (n >= (size_t)max) n = (size_t)max - 1;
  memcpy(out, text, n);
  out[n] = '\0';
}

API SQLAllocEnv(void** env) { *env = NewHandle(1); return *env ? 0 : -1; }
API SQLFreeEnv(void* env) { free(env); return 0; }
API SQLAllocConnect(void* env, void** dbc) { (void)env; *dbc = NewHandle(2); return *dbc ? 0 : -1; }
API SQLFreeConnect(void* dbc) { free(dbc); return 0; }
API SQLDisconnect(void* dbc) { (void)dbc; return 0; }
API SQLAllocStmt(void* dbc, void** stmt) { (void)dbc; *stmt = NewHandle(3); return *stmt ? 0 : -1; }
API SQLFreeStmt(void* stmt, unsigned short option) {
  if (option == 1) free(stmt);
  return 0;
}
API SQLTransact(void* env, void* dbc, unsigned short type) { (void)env; (void)dbc; (void)type; return 0; }
API SQLSetConnectOption(void* dbc, unsigned short option, unsigned long value) {
  (void)dbc; (void)option; (void)value; return 0;
}
API SQLGetConnectOption(void* dbc, unsigned short option, void* value) {
  (void)dbc; (void)option; *(unsigned long*)value = 0; return 0;
}
API SQLSetStmtOption(void* stmt, unsigned short option, unsigned long value) {
  (void)stmt; (void)option; (void)value; return 0;
}
API SQLGetStmtOption(void* stmt, unsigned short option, void* value) {
  (void)stmt; *(unsigned long*)value = option == 9 ? 1 : 0; return 0;
}

API SQLDriverConnect(void* dbc, HWND window, unsigned char* in, short inLength,
                     unsigned char* out, short outMax, short* outLength, unsigned short mode) {
  (void)window; (void)inLength; (void)mode;
  if (Scenario("errors")) {
    Push((Handle*)dbc, "08001", 7001, "first record");
    Push((Handle*)dbc, "28000", 7002, "second record");
    return -1;
  }
  if (Scenario("long")) {
    static char text[1600];
    int i;
    strcpy(text, "DSN=standin;UID=someone;");
    for (i = 0; strlen(text) < 1480; ++i) strcat(text, "Key=0123456789abcdef;");
    strcat(text, "Last=end;");
    Copy(out, outMax, outLength, text);
    return strlen(text) >= (size_t)outMax ? 1 : 0;
  }
  Copy(out, outMax, outLength, (const char*)in);
  return 0;
}

API SQLError(void* env, void* dbc, void* stmt, unsigned char* state, long* native,
             unsigned char* message, short messageMax, short* messageLength) {
  Handle* h = stmt ? (Handle*)stmt : dbc ? (Handle*)dbc : (Handle*)env;
  int i;
  if (!h || h->count == 0) return 100;
  Copy(state, 6, NULL, h->records[0].state);
  if (native) *native = h->records[0].native;
  Copy(message, messageMax, messageLength, h->records[0].message);
  for (i = 1; i < h->count; ++i) h->records[i - 1] = h->records[i];
  --h->count;
  return 0;
}

static short Run(Handle* stmt) {
  if (Scenario("needdata")) return 99;
  if (Scenario("stmterrors")) {
    Push(stmt, "42S02", 8001, "no such table");
    Push(stmt, "01000", 8002, "second statement record");
    return -1;
  }
  return 0;
}

API SQLExecDirect(void* stmt, unsigned char* sql, long length) {
  (void)sql; (void)length; return Run((Handle*)stmt);
}
API SQLPrepare(void* stmt, unsigned char* sql, long length) { (void)stmt; (void)sql; (void)length; return 0; }
API SQLExecute(void* stmt) { return Run((Handle*)stmt); }
API SQLNumResultCols(void* stmt, short* count) { (void)stmt; *count = 1; return 0; }
API SQLDescribeCol(void* stmt, unsigned short column, unsigned char* name, short nameMax,
                   short* nameLength, short* type, unsigned long* precision, short* scale,
                   short* nullable) {
  (void)stmt; (void)column;
  Copy(name, nameMax, nameLength, "n");
  if (type) *type = 4;
  if (precision) *precision = 10;
  if (scale) *scale = 0;
  if (nullable) *nullable = 1;
  return 0;
}
API SQLColAttributes(void* stmt, unsigned short column, unsigned short type, void* desc,
                     short descMax, short* descLength, long* value) {
  (void)stmt; (void)column;
  if (desc) Copy((unsigned char*)desc, descMax, descLength, "n");
  if (value) *value = type == 6 ? 11 : 0;
  return 0;
}
API SQLBindCol(void* stmt, unsigned short column, short type, void* value, long max, long* length) {
  (void)stmt; (void)column; (void)type; (void)value; (void)max; (void)length; return 0;
}
API SQLRowCount(void* stmt, long* rows) { (void)stmt; *rows = 0; return 0; }
