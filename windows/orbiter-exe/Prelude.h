// Included before every source of the Orbiter.exe build: the Windows
// headers come first, and the macros of theirs that are common words (IN,
// OUT, near, far...) are dropped, so the host's own names of those
// spellings mean what they say.
#ifndef ZELMAR_ORBITER_EXE_PRELUDE_H
#define ZELMAR_ORBITER_EXE_PRELUDE_H
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#undef IN
#undef OUT
#undef OPTIONAL
#undef ERROR
#undef DELETE
#undef TRANSPARENT
#undef OPAQUE
#undef near
#undef far
#undef interface
#endif
