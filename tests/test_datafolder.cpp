// The folder the data files are kept in, chosen from the current folder, the program's
// folder and the user's own: on Windows by the rule of the portable and the installed
// copy, elsewhere always the current one. Folders named in letters outside the code page.
#include "platform/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillon;

namespace {

const char* const kDataFiles[] = {"options.txt", "armour.txt", "shields.txt", "weapons.txt",
                                  "readme.txt"};

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        places_ = {folder("Ελλάδα/current"), folder("Quillon Łódź"),
                   root_.filePath("日本語/Quillon")};
        ASSERT_TRUE(QDir().mkpath(places_.current));
        ASSERT_TRUE(QDir().mkpath(places_.program));
        for (const char* name : kDataFiles)
            write(places_.program + "/defaults/" + name, std::string("default ") + name);
    }
    QString folder(const char* name) const { return root_.filePath(QString::fromUtf8(name)); }
    static void write(const QString& path, const std::string& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    }
    static std::string read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(none)";
    }

    QTemporaryDir root_;
    DataPlaces places_;
};

TEST_F(DataFolder, TheFolderWithOptionsComesFirstThenTheUsersOwnMadeFromTheDefaults) {
#ifndef _WIN32
    // Outside Windows the launcher starts the program in the user's folder: the current
    // one always, whatever the others hold, and nothing is made.
    write(places_.program + "/options.txt", "portable");
    EXPECT_EQ(chooseDataFolder(places_), places_.current);
    EXPECT_FALSE(QFileInfo::exists(places_.user));
#else
    struct Case {
        const char* name;
        bool currentHoldsOptions;
        bool programHoldsOptions;
        const QString DataPlaces::*chosen;
    };
    const Case cases[] = {
        {"started in a folder of data files", true, true, &DataPlaces::current},
        {"the portable copy started elsewhere", false, true, &DataPlaces::program},
        {"the installed copy started elsewhere", false, false, &DataPlaces::user},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(places_.current + "/options.txt");
        QFile::remove(places_.program + "/options.txt");
        if (c.currentHoldsOptions)
            write(places_.current + "/options.txt", "current");
        if (c.programHoldsOptions)
            write(places_.program + "/options.txt", "portable");
        EXPECT_EQ(chooseDataFolder(places_), places_.*c.chosen);
    }
    // The user's folder was made with every default in it.
    for (const char* name : kDataFiles)
        EXPECT_EQ(read(places_.user + "/" + name), std::string("default ") + name) << name;

    // The player's own files stay; a missing one comes back.
    write(places_.user + "/options.txt", "the player's");
    ASSERT_TRUE(QFile::remove(places_.user + "/armour.txt"));
    EXPECT_EQ(chooseDataFolder(places_), places_.user);
    EXPECT_EQ(read(places_.user + "/options.txt"), "the player's");
    EXPECT_EQ(read(places_.user + "/armour.txt"), "default armour.txt");
    EXPECT_TRUE(QFileInfo(places_.user + "/armour.txt").isWritable());

    // No defaults beside the program: the user's folder all the same, the files missing
    // there reported by start-up as missing.
    ASSERT_TRUE(QDir(places_.program + "/defaults").removeRecursively());
    ASSERT_TRUE(QFile::remove(places_.user + "/shields.txt"));
    EXPECT_EQ(chooseDataFolder(places_), places_.user);
    EXPECT_FALSE(QFileInfo::exists(places_.user + "/shields.txt"));

    // No user's folder to be had: the current one.
    DataPlaces nowhere = places_;
    nowhere.user.clear();
    EXPECT_EQ(chooseDataFolder(nowhere), places_.current);
#endif
}

TEST_F(DataFolder, TheSystemsPlacesAndMessagesUseItsOwnNames) {
    const DataPlaces system = systemDataPlaces();
    EXPECT_EQ(QDir(system.current), QDir::current());
#ifdef _WIN32
    EXPECT_TRUE(QFileInfo::exists(system.program + "/" +
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
        << system.program.toStdString();
    EXPECT_TRUE(system.user.endsWith("/Quillon")) << system.user.toStdString();
    EXPECT_EQ(refusedFolderNotice("C:/Program Files/Quillon").toStdString(),
              "Quillon cannot save in C:\\Program Files\\Quillon. Move the folder to one of "
              "your own, or use the installer.");
    EXPECT_FALSE(namesDifferInCase());
#else
    EXPECT_TRUE(refusedFolderNotice("/usr/share/quillon").isEmpty())
        << "a refused save is reported as any failure";
    EXPECT_TRUE(namesDifferInCase());
#endif
}

} // namespace
