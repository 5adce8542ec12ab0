// The server's ids defined once for the test program.
#include <initguid.h>
#include <windows.h>

#include "vxcalc.hpp"
