#pragma once
// The platform's user-interface services: message boxes, the default error
// display, the screen cursor. Texts are 8-bit (Windows-1250) and decoded here.
// Tests install a MessageRecorder so that no real box waits for a click.
#include <functional>
#include <string>
#include <vector>

namespace platform {

constexpr int crDefault = 0;
constexpr int crHourGlass = -11;

// The application's title: the program file's name without its folder, cut
// at its first ".", every character after the first in lower case.
std::string ApplicationTitleFromPath(const std::string& programPath);
const std::string& ApplicationTitle();
void SetApplicationTitleFromPath(const std::string& programPath);

// A plain message: the title as caption, no icon, one OK; waits for the operator.
void ShowMessage(const std::string& text);
// The default error display: like ShowMessage, with the error icon.
void ShowErrorMessage(const std::string& text);

// The screen cursor of the whole application.
class Screen {
public:
    static int Cursor();
    static void SetCursor(int cursor);
};

struct RecordedMessage {
    enum class Kind { Plain, Error };
    Kind kind;
    std::string text;
    int cursor;  // the screen cursor while the box was asked for
};

// While one exists, message boxes are recorded instead of shown, and every
// change of the screen cursor is noted.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<RecordedMessage> messages;
    std::vector<int> cursorChanges;
    // Runs while the "box" is on screen, before the recorder returns.
    std::function<void(const RecordedMessage&)> onShow;

    std::vector<std::string> Texts() const;
    static MessageRecorder* Current();

private:
    MessageRecorder* previous_;
};

}  // namespace platform
