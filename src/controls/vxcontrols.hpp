// Internal services of the control sources.
#pragma once
#include <vexmol/wscrollbar.hpp>

// The scroll code of a scroll-bar or trackbar notification (the low word of wParam).
WScrollCode VxScrollCode(WUInt notification);
