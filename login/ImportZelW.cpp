/*
 * Starts Qt before RunImportZelW, whose result becomes the exit code.
 */
#include <QApplication>

#include "login/Startup.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return RunImportZelW(argv[0]);
}
