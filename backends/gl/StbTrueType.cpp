// stb_truetype's code, compiled once for FontSet.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
