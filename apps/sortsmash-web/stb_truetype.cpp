// stb_truetype's code for the UI's fonts (engine/render/font_atlas.cpp): the desktop links Debian's
// libstb, the browser build compiles the header's implementation here.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
