// The embedding server's ids, defined once for the test program.
#include <initguid.h>

#include "vxembed.hpp"
