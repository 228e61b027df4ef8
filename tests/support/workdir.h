#pragma once

#include <QTemporaryDir>
#include <initializer_list>
#include <string>

namespace quillon::test {

// A fresh temporary folder made the current directory for the test's lifetime, seeded
// with chosen files from data/. The previous current directory comes back afterwards.
class WorkDir {
public:
    explicit WorkDir(std::initializer_list<const char*> dataFiles = {});
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    // Absolute path of a file in the folder.
    std::string path(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void remove(const std::string& name) const;
    void copyData(const char* dataFile) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The relative path the program uses for a file in the current directory.
std::string local(const std::string& name);

} // namespace quillon::test
