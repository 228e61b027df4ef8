// The quiet fallbacks: nothing is written until QT_LOGGING_RULES or the filter rules turn
// the program's categories on, and then each fallback is written in its own category.
#include "core/datafile.h"
#include "core/log.h"
#include "core/options.h"
#include "core/stringlist.h"
#include "core/tapefile.h"
#include "platform/globalkey.h"
#include "platform/log.h"
#include "platform/window.h"
#include "platform/windowplace.h"
#include "tests/support/faultyfs.h"
#include "tests/support/workdir.h"
#include "ui/companion.h"

#include <QLoggingCategory>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillon {
namespace {

// Pairs of category and text in order of arrival, filled by keep() and read by the tests. SetUp
// empties it, so one test does not see another's messages.
std::vector<std::pair<std::string, std::string>> written;

// The program's own messages; Qt's go elsewhere.
void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // The category pointer may be null, and a std::string must not be built from null; the empty
    // string then fails the prefix test below.
    const std::string category = context.category ? context.category : "";
    if (category.starts_with("quillon."))
        written.emplace_back(category, message.toStdString());
}

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        // QT_LOGGING_RULES overrides setFilterRules(), so with it set these tests could not decide
        // which categories are on.
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            GTEST_SKIP() << "the environment sets the logging rules";
        written.clear();
        previous_ = qInstallMessageHandler(keep);
        // TearDown also runs after a skip. The flag keeps it from installing the null previous_
        // over a handler this fixture did not replace.
        installed_ = true;
    }
    void TearDown() override {
        if (installed_)
            qInstallMessageHandler(previous_);
        // Filter rules hold for the whole process. Left in place, "quillon.*=true" would break the
        // quiet-by-default test if that ran later.
        QLoggingCategory::setFilterRules({});
    }

    // The fallbacks the headless platform takes: it offers no show/hide key, and no move
    // of its own to a dragged window.
    static void takeFallbacks() {
        GlobalKey::create();
        QWidget window;
        window.show();
        startWindowMove(&window, window.geometry().center());
    }

private:
    QtMessageHandler previous_ = nullptr;
    bool installed_ = false;
};

TEST_F(Log, FallbacksAreQuietByDefault) {
    using Category = const QLoggingCategory& (*)();
    // The categories are functions returning a reference, so the loop holds function pointers and
    // asks for the state at the time of the call.
    for (const Category category :
         {Category(logPlatform), logWindow, logKeys, logFonts, logFiles}) {
        EXPECT_FALSE(category().isInfoEnabled()) << category().categoryName();
        EXPECT_FALSE(category().isWarningEnabled()) << category().categoryName();
    }
    takeFallbacks();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(written.empty()) << written.front().first << ": " << written.front().second;
}

TEST_F(Log, TurnedOnEachFallbackIsWrittenInItsCategory) {
    // A rule without a type suffix covers all message types, so both info and warning come on for
    // names such as quillon.keys.
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*=true"));
    takeFallbacks();
    // A set drops repeats and order: a fallback may write several lines, but another category, or
    // a missing one, fails the comparison.
    std::set<std::string> categories;
    for (const auto& [category, message] : written)
        categories.insert(category);
    EXPECT_EQ(categories, (std::set<std::string>{"quillon.keys", "quillon.window"}));
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written.front().second.find("offscreen"), std::string::npos)
        << written.front().second;
}

Options optionsOf(std::initializer_list<const char*> lines) {
    StringList file;
    for (const char* line : lines)
        file.appendLine(line);
    return Options::of(file);
}

// What the program passes over without a box, each written where it belongs: the value
// read, the file left behind.
struct PassedOver {
    const char* name;
    std::function<void()> step;
    const char* category;
    const char* said; // a part of what is written
};

TEST_F(Log, WhatIsPassedOverWithoutABoxIsWritten) {
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*=true"));
    test::WorkDir dir;
    QWidget window;
    // Declared after window, so place, which was given a pointer to it, is destroyed first.
    WindowPlace place(&window, optionsPath());
    // Turns a test on the call's name into a fault hook: a name that matches gets Eio, another
    // gets nullopt. The predicate is captured by value because the parameter is gone once the hook
    // is returned.
    const auto failing = [](std::function<bool(const std::string&)> fails) {
        return [fails](int, const std::string& name) -> std::optional<test::Fault> {
            return fails(name) ? std::optional(test::Fault::Eio) : std::nullopt;
        };
    };
    const PassedOver cases[] = {
        {"an option that is no whole number",
         [] { optionsOf({"Opacity=3/4"}).find(option::Opacity); }, "quillon.files",
         "Opacity passed over: '3/4' is not a valid integer value"},
        {"an opacity out of range", [] { opacityOf(20); }, "quillon.window", "Opacity 20"},
        {"a kept place on no screen",
         [&] {
             // Both coordinates are present and whole, so it is the position, 5000 across, that
             // gets the place refused.
             place.read(optionsOf({"KeepPlace=1", "WindowLeft=5000", "WindowTop=40"}),
                        {0, 0, 10, 10});
         },
         "quillon.window", "is on no screen"},
        {"a kept place without its top",
         [&] {
             place.read(optionsOf({"KeepPlace=1", "WindowLeft=40"}), {0, 0, 10, 10});
         },
         "quillon.window", "no whole WindowLeft and WindowTop"},
        {"a failed save's temporary file that cannot be removed",
         [&] {
             dir.write("options.txt", "ARHQ=1\r\n");
             test::FaultyFileSystem fs;
             // Two faults are needed: the failing write makes the save give up, and the failing
             // unlink leaves its temporary file behind.
             fs.failWhere(failing(
                 [](const std::string& name) { return name == "write" || name == "unlink"; }));
             // The error itself is not under test; it is caught so that the loop can go on to look
             // at what was written.
             try {
                 saveOption(optionsPath(), "ARHQ", 2);
             } catch (const Error&) {
             }
         },
         "quillon.files", ".tmp"},
        {"a part of a tape line that cannot be cut",
         [&] {
             dir.write("tape.txt", "10:00\tone\n");
             test::FaultyFileSystem fs;
             // The failed fsync makes the append undo its line, and the failed ftruncate stops the
             // undoing.
             fs.failWhere(failing(
                 [](const std::string& name) { return name == "fsync" || name == "ftruncate"; }));
             try {
                 TapeFile(test::local("tape.txt")).append({});
             } catch (const Error&) {
             }
         },
         "quillon.files", "Cannot cut the part of a line written to ./tape.txt"},
    };
    for (const PassedOver& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before the step, so a message from an earlier row, or from the setup, cannot
        // satisfy this one.
        written.clear();
        c.step();
        bool found = false;
        // Other messages may stand beside the wanted one. The category must match exactly, the
        // text only in part.
        for (const auto& [category, message] : written)
            found = found || (category == c.category && message.find(c.said) != std::string::npos);
        EXPECT_TRUE(found) << (written.empty() ? "nothing written" : written.front().second);
    }
}

} // namespace
} // namespace quillon
