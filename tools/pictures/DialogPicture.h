// Pictures of dialogs as their templates lay them out: each control at its
// template rectangle converted from dialog units to pixels as Windows does
// for the template's font, drawn in the classic Windows look with its kind,
// text and state (checked, disabled, an edit box's text, an up-down's arrows).
//
// Dialog units to pixels (Windows' MapDialogRect): x = MulDiv(x, baseX, 4),
// y = MulDiv(y, baseY, 8), where baseY is the font's character height
// (tmHeight) and baseX the average width of the 52 letters A-Z a-z, rounded
// as GetTextExtentPoint32's width (cx / 26 + 1) / 2. For the templates' font,
// MS Sans Serif 8 at 96 DPI, Windows gives baseX = 6 and baseY = 13; other
// fonts are measured from the font cairo finds for their face.
#ifndef ZELMAR_PICTURES_DIALOGPICTURE_H
#define ZELMAR_PICTURES_DIALOGPICTURE_H

#include "Image.h"

#include <string>
#include <vector>

namespace win32 {
struct Window;
}

namespace pictures {

struct DialogControl {
    std::string kind;  // as listings name them: button, checkbox, radio, groupbox, edit, label, updown
    std::string text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    bool checked = false, disabled = false, visible = true;
    bool rightAligned = false;  // a label with WS_EX_RIGHT
};

struct DialogLayout {
    std::string caption;
    bool framed = true;  // a popup with a caption; false for a child page
    int cx = 0, cy = 0;  // client size in dialog units
    std::string face = "MS Sans Serif";
    int pointSize = 8;
    std::vector<DialogControl> controls;
};

// The layout of a live dialog or page window of the stand-in.
DialogLayout LayoutOf(win32::Window *dialog);

// Base units for a font at 96 DPI.
struct BaseUnits {
    int x, y;
};
BaseUnits BaseUnitsOf(const std::string &face, int pointSize);
// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

Image DrawDialog(const DialogLayout &layout);

}  // namespace pictures

#endif
