/*
 * Gives a test its own current directory, filled with copies of the data files, and reads and
 * writes files there byte for byte, throwing when a file cannot be copied, written or read.
 */
#include "tests/support/workdir.h"

#include "core/options.h"

#include <QDir>
#include <QFile>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

namespace quillon::test {

WorkDir::WorkDir(std::initializer_list<const char*> dataFiles) : previous_(QDir::currentPath()) {
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    QDir::setCurrent(dir_.path());
    for (const char* name : dataFiles)
        copyData(name);
}

WorkDir::~WorkDir() {
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time dir_ removes it.
    QDir::setCurrent(previous_);
}

std::string WorkDir::path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
}

void WorkDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, as writing to an unopened stream sets its error state.
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

std::string WorkDir::read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WorkDir::exists(const std::string& name) const {
    return QFile::exists(QString::fromStdString(path(name)));
}

void WorkDir::remove(const std::string& name) const {
    QFile::remove(QString::fromStdString(path(name)));
}

void WorkDir::copyData(const char* dataFile) const {
    const QString from = QStringLiteral(QUILLON_DATA_DIR "/") + QString::fromUtf8(dataFile);
    const QString to = dir_.filePath(QString::fromUtf8(dataFile));
    // QFile::copy refuses to overwrite, so an earlier copy must go first; this lets a test restore
    // a file it changed.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error(std::string("cannot copy data file ") + dataFile);
    // The copy takes over the source's permissions, so a read-only data file would otherwise give
    // the test a file it cannot rewrite.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::ReadOther);
}

std::string local(const std::string& name) {
    return localPath(name);
}

} // namespace quillon::test
