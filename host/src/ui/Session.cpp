// What the stand-in's windows do between sessions (ui/Binding.cpp decides
// when).
#include "ui/HostUi.h"
#include "ui/UiState.h"

#include "win32/Window.h"

namespace hostui {

void DropWindows() {
    DropEditor();
    win32::DiscardAll();
}

// The stand-in's windows go without a message too: the session's vessels
// are gone by then.
void CloseWindows() { DropWindows(); }

int Beeps() { return win32::BeepCount(); }

}  // namespace hostui
