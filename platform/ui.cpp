/*
 * Shows message boxes and keeps the application's title and cursor. Both message functions go
 * through Show, which opens a modal box, or only records the message while a MessageRecorder is
 * installed. The title, cursor and current recorder are shared by the whole process.
 */
#include "platform/ui.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

#include "platform/codepage.h"

namespace platform {
namespace {

std::string& TitleStorage() {
    static std::string title = "Project1";
    return title;
}

int g_cursor = crDefault;
MessageRecorder* g_recorder = nullptr;

// While a box is on screen the pointer is the normal one; the hourglass
// comes back when the box is dismissed.
class NormalPointerWhileShown {
public:
    // The choice is stored so that the destructor's restore matches this push, even if g_cursor
    // changes while the box is open.
    NormalPointerWhileShown() : active_(g_cursor != crDefault) {
        if (active_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalPointerWhileShown() {
        if (active_) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool active_;
};

void Show(RecordedMessage::Kind kind, const std::string& text) {
    if (g_recorder) {
        // The handler gets this local copy, which stays valid if it shows another message and the
        // vector grows.
        RecordedMessage message{kind, text, g_cursor};
        g_recorder->messages.push_back(message);
        if (g_recorder->onShow) g_recorder->onShow(message);
        return;
    }
    NormalPointerWhileShown pointer;
    QMessageBox box(kind == RecordedMessage::Kind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    FromCp1250(ApplicationTitle()), FromCp1250(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace

std::string ApplicationTitleFromPath(const std::string& programPath) {
    // Without a separator the search gives npos, and npos + 1 wraps to 0, keeping the whole text.
    // "/opt/MyTool.v2.exe" ends up as "Mytool".
    std::string name = programPath.substr(programPath.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

const std::string& ApplicationTitle() { return TitleStorage(); }

void SetApplicationTitleFromPath(const std::string& programPath) {
    TitleStorage() = ApplicationTitleFromPath(programPath);
}

void ShowMessage(const std::string& text) { Show(RecordedMessage::Kind::Plain, text); }

void ShowErrorMessage(const std::string& text) { Show(RecordedMessage::Kind::Error, text); }

int Screen::Cursor() { return g_cursor; }

void Screen::SetCursor(int cursor) {
    // Noted before the equality test, so a request for the current cursor is recorded too.
    if (g_recorder) g_recorder->cursorChanges.push_back(cursor);
    if (cursor == g_cursor) return;
    // Qt stacks override cursors, so the old one is removed before another is pushed.
    if (g_cursor != crDefault) QGuiApplication::restoreOverrideCursor();
    if (cursor == crHourGlass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (cursor != crDefault) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    g_cursor = cursor;
}

// Recorders nest: each puts back its predecessor, so they must be destroyed in reverse order of
// creation.
MessageRecorder::MessageRecorder() : previous_(g_recorder) { g_recorder = this; }

MessageRecorder::~MessageRecorder() { g_recorder = previous_; }

std::vector<std::string> MessageRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : messages) texts.push_back(m.text);
    return texts;
}

MessageRecorder* MessageRecorder::Current() { return g_recorder; }

}  // namespace platform
