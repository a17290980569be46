/*
 * Hands typed characters to a handler through an event filter placed on the box, and stops the key
 * press when the handler leaves the character at 0.
 */
#include "platform/key_press.h"

#include <QKeyEvent>
#include <QWidget>

#include "platform/application.h"
#include "platform/codepage.h"

namespace platform {
namespace {

class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QWidget* box, TKeyPressEvent handler) : QObject(box), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that type nothing, such as the arrows, go to the box without reaching the handler.
        if (text.isEmpty()) return false;
        const std::string bytes = ToCp1250(text.left(1));
        char key = bytes.empty() ? '\0' : bytes[0];
        Application().Guarded([&] { handler_(watched, key); });
        return key == '\0';
    }

private:
    TKeyPressEvent handler_;
};

}  // namespace

void SetOnKeyPress(QWidget* box, TKeyPressEvent handler) {
    // The box is the filter's parent and deletes it.
    box->installEventFilter(new KeyPressFilter(box, std::move(handler)));
}

}  // namespace platform
