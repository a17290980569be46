#pragma once
// The program's start-up: the login window first (the main window), the
// import window hidden, the message loop, then the windows released in the
// reverse order of their creation. Needs a QApplication.
int RunImportZelW(const char* programPath);
