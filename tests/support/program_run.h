#pragma once
// Runs the program as its main() does, with scripted steps run inside the
// message loop. Each step queues the next one before it runs, so a step can
// click a button whose handler shows a modal window and the next step then
// runs inside that window's modal loop; a step after a click that starts a
// long command runs at that command's first pass of the message loop.
#include <functional>
#include <vector>

class ProgramRun {
public:
    // Adds a step; steps run in order.
    ProgramRun& Then(std::function<void()> step);
    // Starts the program; returns its exit code once the message loop has
    // ended. Fails the test if the program is still running after the
    // steps and the given time.
    int Run(int timeoutMs = 20000);

private:
    void RunStep(std::size_t index);
    std::vector<std::function<void()>> steps_;
};
