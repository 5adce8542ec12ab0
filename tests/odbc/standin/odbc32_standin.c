/* A scripted driver manager for the ODBC tests: return codes no real driver gives on demand.
   The scenario is read from the environment variable VEXMOL_STANDIN:
     errors     SQLDriverConnect fails with two error records
     stmterrors SQLExecDirect fails with two statement records
     needdata   SQLExecDirect and SQLExecute answer SQL_NEED_DATA
     long       the completed connection string is 1500 characters long
     longfails  as long, and every later connection fails
     longgrows  as long, and every later connection completes a longer string
     longprompt as long, the first connection's string as a login dialog would complete it
                and every later one's as it completes without a dialog
   Any other value connects and runs every statement with a result of one integer column.
   The display size that column reports is VEXMOL_STANDIN_DISPLAY (11 when not set); a
   statement keeps the rowset size it is given. StandInConnects answers how many
   SQLDriverConnect calls were made.
   SQLExtendedFetch is not exported on purpose, but for the build with VEXMOL_STANDIN_FETCH:
   that one answers the integers 1 to 25 in a scrollable cursor with rowsets (bound as 32-bit
   cells or read with SQLGetData), and reports every row number as -2 (unknown). With
   VEXMOL_STANDIN=cuttext its column is long text (SQL_LONGVARCHAR) whose text SQLGetData gives
   a first part of (SQL_SUCCESS_WITH_INFO, 100000 bytes in all) and then fails on. */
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
  unsigned long rowset;
  long start;   /* the first row of the rowset: 0 before the first row, 26 after the last */
  long current; /* the row SQLGetData reads */
  int parts;    /* the parts of the current row's text SQLGetData gave */
  unsigned long fetched;
  long* data;   /* column 1 bound as SQL_C_SLONG (-16) */
  long* lengths;
} Handle;

#define API __declspec(dllexport) short __stdcall

static int Scenario(const char* name) {
  char value[32] = "";
  GetEnvironmentVariableA("VEXMOL_STANDIN", value, sizeof(value));
  return strcmp(value, name) == 0;
}

static Handle* NewHandle(int kind) {
  Handle* h = (Handle*)calloc(1, sizeof(Handle));
  if (h) {
    h->kind = kind;
    h->rowset = 1;
  }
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
  Handle* h = (Handle*)stmt;
  if (option == 1) free(stmt);
  if (option == 0) h->start = h->current = 0, h->fetched = 0;
  if (option == 2) h->data = NULL, h->lengths = NULL;
  return 0;
}
API SQLTransact(void* env, void* dbc, unsigned short type) { (void)env; (void)dbc; (void)type; return 0; }
API SQLSetConnectOption(void* dbc, unsigned short option, unsigned long value) {
  (void)dbc; (void)option; (void)value; return 0;
}
API SQLGetConnectOption(void* dbc, unsigned short option, void* value) {
  (void)dbc;
  /* Text options (trace file, translation library, current catalog) answer success and
     write nothing, as a driver with no such value may. */
  if (option != 105 && option != 106 && option != 109) *(unsigned long*)value = 0;
  return 0;
}
API SQLSetStmtOption(void* stmt, unsigned short option, unsigned long value) {
  if (option == 9) ((Handle*)stmt)->rowset = value;
  return 0;
}
API SQLGetStmtOption(void* stmt, unsigned short option, void* value) {
  if (option == 9) {
    *(unsigned long*)value = ((Handle*)stmt)->rowset;
  } else {
    /* SQL_ROW_NUMBER (14) is unknown */
    *(unsigned long*)value = option == 14 ? (unsigned long)-2 : 0;
  }
  return 0;
}

static int g_connects = 0;
__declspec(dllexport) int __stdcall StandInConnects(void) { return g_connects; }

/* A completed string of about `size` characters, naming the user and ending in "Last=end;". */
static const char* LongString(const char* user, size_t size) {
  static char text[2048];
  strcpy(text, "DSN=standin;UID=");
  strcat(text, user);
  strcat(text, ";");
  while (strlen(text) + 30 < size && strlen(text) + 30 < sizeof(text))
    strcat(text, "Key=0123456789abcdef;");
  strcat(text, "Last=end;");
  return text;
}

API SQLDriverConnect(void* dbc, HWND window, unsigned char* in, short inLength,
                     unsigned char* out, short outMax, short* outLength, unsigned short mode) {
  const char* text = NULL;
  (void)window; (void)inLength;
  ++g_connects;
  if (Scenario("errors")) {
    Push((Handle*)dbc, "08001", 7001, "first record");
    Push((Handle*)dbc, "28000", 7002, "second record");
    return -1;
  }
  if (Scenario("long")) text = LongString("someone", 1500);
  if (Scenario("longfails")) {
    if (g_connects > 1) {
      Push((Handle*)dbc, "08001", 7003, "no second connection");
      return -1;
    }
    text = LongString("someone", 1500);
  }
  if (Scenario("longgrows")) text = LongString("someone", g_connects > 1 ? 1700 : 1500);
  if (Scenario("longprompt")) text = LongString(mode == 0 ? "nodialog" : "typed", 1500);
  if (text) {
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
  stmt->start = stmt->current = 0;
  stmt->fetched = 0;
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
  /* A column described with a display size of the test's is text. */
  if (type) *type = GetEnvironmentVariableA("VEXMOL_STANDIN_DISPLAY", NULL, 0) ? 12 : 4;
  if (type && Scenario("cuttext")) *type = -1;
  if (precision) *precision = 10;
  if (scale) *scale = 0;
  if (nullable) *nullable = 1;
  return 0;
}
API SQLColAttributes(void* stmt, unsigned short column, unsigned short type, void* desc,
                     short descMax, short* descLength, long* value) {
  (void)stmt; (void)column;
  if (desc) Copy((unsigned char*)desc, descMax, descLength, "n");
  if (value) {
    char display[32] = "";
    *value = 0;
    if (type == 6)
      *value = GetEnvironmentVariableA("VEXMOL_STANDIN_DISPLAY", display, sizeof(display))
                   ? (long)strtoul(display, NULL, 10)
                   : 11;
  }
  return 0;
}
API SQLBindCol(void* stmt, unsigned short column, short type, void* value, long max, long* length) {
  Handle* h = (Handle*)stmt;
  if (column != 1) return 0;
  if (!value) {
    h->data = NULL;
    h->lengths = NULL;
    return 0;
  }
#ifdef VEXMOL_STANDIN_FETCH
  if (type != -16 || max != 4) return -1;
#else
  (void)type; (void)max;
#endif
  h->data = (long*)value;
  h->lengths = length;
  return 0;
}
API SQLRowCount(void* stmt, long* rows) { (void)stmt; *rows = 0; return 0; }

#ifdef VEXMOL_STANDIN_FETCH
enum { kRows = 25 };

API SQLExtendedFetch(void* stmt, unsigned short type, long n, unsigned long* fetched,
                     unsigned short* status) {
  Handle* h = (Handle*)stmt;
  long rowset = (long)h->rowset;
  long start = 0;
  unsigned long i;
  switch (type) {
    case 1: start = h->start <= 0 ? 1 : h->start + rowset; break;  /* next */
    case 2: start = 1; break;                                        /* first */
    case 3: start = kRows - rowset + 1 < 1 ? 1 : kRows - rowset + 1; break;  /* last */
    case 4:                                                          /* prior */
      if (h->start > kRows) start = kRows - rowset + 1 < 1 ? 1 : kRows - rowset + 1;
      else if (h->start <= 1) start = 0;
      else start = h->start - rowset < 1 ? 1 : h->start - rowset;
      break;
    case 5: start = n > 0 ? n : n < 0 ? kRows + n + 1 : 0; break;  /* absolute */
    case 6: start = h->start + n; break;                            /* relative */
    default: return -1;
  }
  if (start < 1 || start > kRows) {
    h->start = start < 1 ? 0 : kRows + 1;
    h->current = 0;
    h->fetched = 0;
    if (fetched) *fetched = 0;
    return 100;
  }
  h->start = h->current = start;
  h->parts = 0;
  h->fetched = (unsigned long)(kRows - start + 1 < rowset ? kRows - start + 1 : rowset);
  for (i = 0; i < h->rowset; ++i) {
    if (status) status[i] = i < h->fetched ? 0 : 3; /* SQL_ROW_SUCCESS, SQL_ROW_NOROW */
    if (i < h->fetched && h->data) h->data[i] = start + (long)i;
    if (i < h->fetched && h->lengths) h->lengths[i] = 4;
  }
  if (fetched) *fetched = h->fetched;
  return 0;
}

API SQLSetPos(void* stmt, unsigned short row, unsigned short option, unsigned short lock) {
  Handle* h = (Handle*)stmt;
  (void)lock;
  if (option != 0 || row < 1 || row > h->fetched) return -1;
  h->current = h->start + row - 1;
  h->parts = 0;
  return 0;
}

API SQLGetInfo(void* dbc, unsigned short type, void* value, short max, short* length) {
  (void)dbc; (void)max;
  if (type != 81) return -1;
  *(unsigned long*)value = 4; /* SQL_GD_BLOCK: any row of a rowset */
  if (length) *length = 4;
  return 0;
}

API SQLGetData(void* stmt, unsigned short column, short type, void* value, long max,
               long* length) {
  Handle* h = (Handle*)stmt;
  if (column != 1 || h->current < 1) return -1;
  if (type == -16 || type == 4) {
    *(long*)value = h->current;
    if (length) *length = 4;
    return 0;
  }
  if (type == 1 && Scenario("cuttext")) {
    if (h->parts++ > 0 || max < 2) return -1;
    memset(value, 'x', (size_t)max - 1);
    ((char*)value)[max - 1] = 0;
    if (length) *length = 100000;
    return 1;
  }
  if (type == 1) {
    char text[16];
    wsprintfA(text, "%ld", h->current);
    Copy((unsigned char*)value, (short)max, NULL, text);
    if (length) *length = lstrlenA(text);
    return 0;
  }
  return -1;
}
#endif
