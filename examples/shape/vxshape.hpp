// The demo's embedding server: a coloured shape with a caption, kept in its storage.
#pragma once
#include <ole2.h>

// {3C9B1E40-7A21-4D5E-8F36-1B2C3D4E5F01}
DEFINE_GUID(CLSID_VxShape, 0x3C9B1E40, 0x7A21, 0x4D5E, 0x8F, 0x36, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F,
            0x01);
#define VXSHAPE_CLSID_TEXT "{3C9B1E40-7A21-4D5E-8F36-1B2C3D4E5F01}"
#define VXSHAPE_PROGID "Vexmol.DemoShape"
