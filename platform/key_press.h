#pragma once
// The OnKeyPress event of a box: the typed character as an 8-bit character,
// passed by reference; a handler that sets it to 0 swallows it.
#include <QObject>
#include <functional>

class QWidget;

namespace platform {

using TKeyPressEvent = std::function<void(QObject* Sender, char& Key)>;

// Installs the handler on the box; it runs before the box sees the key.
void SetOnKeyPress(QWidget* box, TKeyPressEvent handler);

}  // namespace platform
