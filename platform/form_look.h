#pragma once
// The look the windows are designed with: the 8-point "MS Sans Serif" (or
// the nearest sans-serif face of 11-pixel characters), the button-face
// background, a fixed dialog frame, and the pale yellow of the edit boxes
// and grids (00E1FFFF in the designer's colour encoding).
#include <QColor>

class QWidget;

namespace platform {

inline const QColor kPaleYellow{255, 255, 225};

void ApplyWindowFont(QWidget* window);
// A fixed-size dialog frame: caption, system menu and close box only.
void SetDialogFrame(QWidget* window, int clientWidth, int clientHeight);
void SetBaseColour(QWidget* widget, const QColor& colour);
// Centres the window on the area that all screens span together.
void CentreOnDesktop(QWidget* window);

}  // namespace platform
