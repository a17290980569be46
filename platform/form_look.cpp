/*
 * Sets fonts, colours, frame and position on a window or widget passed in, keeping no state of its
 * own.
 */
#include "platform/form_look.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace platform {

void ApplyWindowFont(QWidget* window) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not vary with the screen's resolution setting, as one in points would.
    font.setPixelSize(11);
    window->setFont(font);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void SetDialogFrame(QWidget* window, int clientWidth, int clientHeight) {
    // Changing the flags hides a window already shown, so this belongs before show().
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(clientWidth, clientHeight);
}

void SetBaseColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void CentreOnDesktop(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desktop = screen->virtualGeometry();
    // Uses the window's size at the call, so size it first. On a 3840 by 1080 desktop at the
    // origin, a 400 by 300 window moves to (1719, 389).
    window->move(desktop.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace platform
