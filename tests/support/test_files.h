#pragma once
// A temporary folder that is the current directory while it lives, for the
// loader, which reads its files from there.
#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <string>

class CurrentDirectory {
public:
    CurrentDirectory() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~CurrentDirectory() { QDir::setCurrent(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

    std::string Path(const std::string& name) const { return (dir_.path() + "/").toStdString() + name; }
    // Writes the bytes exactly as given.
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};
