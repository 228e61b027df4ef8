// Run with a German and a French locale (comma as decimal separator, "." or a space
// between thousands); see tests/CMakeLists.txt.
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "ui/main.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

// Takes object names with exactly one blank between them, since split() keeps empty parts here.
void click(const char* names) {
    for (const QString& name : QString::fromLatin1(names).split(' '))
        QTest::mouseClick(frmMain->findChild<QWidget*>(name), Qt::LeftButton);
}

QString shown() {
    return frmMain->findChild<QLabel*>(QStringLiteral("lblBox"))->text();
}

// Replays `keys` on the focused window, one item each: "kp," and "kp." are the keypad's
// decimal key sending that character, "\r" is Enter, anything else is typed as it is.
void type(const QStringList& keys) {
    // A failed ASSERT ends this helper and skips the remaining keys, but the calling test goes on.
    for (const QString& key : keys) {
        if (key.startsWith("kp"))
            ASSERT_TRUE(test::pressKey(key.endsWith(',') ? Qt::Key_Comma : Qt::Key_Period,
                                       Qt::KeypadModifier));
        else
            ASSERT_TRUE(test::typeKeys(key.toLatin1().constData()));
    }
}

// Goes through the real clipboard and the window's own paste action, replacing whatever the
// clipboard held.
void paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    frmMain->findChild<QAction*>(QStringLiteral("actPaste"))->trigger();
}

class CommaSeparator : public test::Forms {
protected:
    void SetUp() override {
        ASSERT_EQ(QLocale::system().decimalPoint(), ",")
            << "run this test with LC_ALL=de_DE.UTF-8 or fr_FR.UTF-8";
    }
    // The main window as start-up shows it, active, with these options.
    void start(const char* options) { Forms::start(options, Show::Active); }

    test::ModalCloser boxes;
};

struct EntryRow {
    const char* name;
    std::function<void()> enter; // enters one and a half
};

// Every way of entering a fraction writes the user's separator, and the number reads.
TEST_F(CommaSeparator, FractionsEnteredAnyWayCarryTheCommaAndAddUp) {
    start("Keys=1\r\n");

    const EntryRow rows[] = {
        {"the decimal key clicked", [] { click("btn1 btnDecimal btn5"); }},
        {"a typed comma", [] { type({"1,5"}); }},
        {"a typed point", [] { type({"1.5"}); }},
        {"the keypad's key sending a comma",
         [] {
             type({"1", "kp,", "5"});
         }},
        {"the keypad's key sending a point",
         [] {
             type({"1", "kp.", "5"});
         }},
        {"pasted with a comma", [] { paste(QStringLiteral("1,5")); }},
        {"pasted with a point", [] { paste(QStringLiteral("1.5")); }},
    };
    for (const EntryRow& row : rows) {
        SCOPED_TRACE(row.name);
        click("btnCancel");
        row.enter();
        EXPECT_EQ(shown(), "1,5");
        ASSERT_TRUE(test::pressKey(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,5");
        type({"+1\r"});
        EXPECT_EQ(shown(), "3") << "1,5 + 1 rounds to 3";
    }
    click("btnCancel btnDecimal");
    EXPECT_EQ(shown(), "0,");
    EXPECT_EQ(frmMain->findChild<QAbstractButton*>(QStringLiteral("btnDecimal"))->text(), ",")
        << "the key shows the separator it writes";
    EXPECT_TRUE(boxes.boxes().empty());

    click("btnCancel btn1 btn2 btn3 btn4 btn5 btn6 btn7 btn8 btnAdd btn1 btnEquals");
    EXPECT_EQ(shown(), "1,234568E7");
    click("btnMultiply btn2 btnEquals");
    EXPECT_EQ(shown(), "2,469136E7");
    EXPECT_TRUE(boxes.boxes().empty());
}

// A number pasted as the user's locale writes it: under German "1.500" is fifteen
// hundred, while where "." groups nothing it still marks the decimals.
TEST_F(CommaSeparator, PastedThousandsFollowTheUsersOwnGroupSeparator) {
    const bool pointGroups = QLocale::system().groupSeparator() == ".";
    ASSERT_EQ(pointGroups, QLocale::system().language() == QLocale::German);
    start("Keys=1\r\n");

    const struct {
        const char* pasted;
        const char* german; // shown where "." is the user's thousands separator
        const char* other;  // shown elsewhere
    } rows[] = {
        {"1.500", "1500", "1,500"},
        {"2.000", "2000", "2,000"},
        {"1.500,25", "1500,25", "1500,25"},
        {"1.5", "1,5", "1,5"},
        {"12.345.678", "12345678", "12345678"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pasted);
        click("btnCancel");
        paste(QString::fromLatin1(row.pasted));
        EXPECT_EQ(shown(), pointGroups ? row.german : row.other);
    }
    // It adds up as typed digits would.
    click("btnCancel");
    paste(QStringLiteral("1.500"));
    type({"+1\r"});
    EXPECT_EQ(shown(), pointGroups ? "1501" : "3");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CommaSeparator, CtrlCCopiesTheDisplayWithTheUsersSeparator) {
    start("Keys=0\r\n");

    click("btn1 btn2 btn3 btn4 btn5 btn6 btn7 btn8 btnAdd btn1 btnEquals");
    ASSERT_EQ(shown(), "1,234568E7");
    ASSERT_TRUE(test::pressKey(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,234568E7");
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(test::pressKey(Qt::Key_Insert, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,234568E7");
    EXPECT_EQ(shown(), "1,234568E7");
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
