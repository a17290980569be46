#pragma once
// The application object: message loop, termination, "process messages",
// and the default handler for failures that escape an event handler.
#include <chrono>
#include <exception>
#include <utility>

class QWidget;

namespace platform {

class TApplication {
public:
    static TApplication& Instance();

    // Shows the main window and runs the message loop until Terminate().
    void Run(QWidget* mainForm);
    // Asks the message loop to end; takes effect once the running handler
    // has returned to it.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Clears Terminated, so that a test can run the program more than once.
    void Reset();

    // Let pending window messages be processed. Called once per line of a
    // long load, so it pumps only when some 30 ms have passed since the
    // last pump: the windows repaint at that rate and take input.
    void ProcessMessages();
    // Process every pending message now.
    void ProcessMessagesNow();

    // The default error display for a failure that escaped a handler.
    void HandleException(const std::exception& failure);

    // Runs an event handler; a failure that escapes it is shown and the
    // program goes on, as the message loop would do.
    template <class Handler>
    void Guarded(Handler&& handler) {
        try {
            std::forward<Handler>(handler)();
        } catch (const std::exception& failure) {
            HandleException(failure);
        }
    }

    // Set once the application begins to release its windows at the end.
    bool Releasing() const { return releasing_; }
    void BeginRelease() { releasing_ = true; }

    static constexpr std::chrono::milliseconds kPumpInterval{30};

private:
    bool terminated_ = false;
    bool releasing_ = false;
    std::chrono::steady_clock::time_point lastPump_{};
};

inline TApplication& Application() { return TApplication::Instance(); }

}  // namespace platform
