// Run with a German locale (comma as decimal separator); see tests/CMakeLists.txt.
#include "app/main.h"
#include "app/startup.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

void click(const char* names) {
    for (const QString& name : QString::fromLatin1(names).split(' '))
        QTest::mouseClick(frmMain->findChild<QWidget*>(name), Qt::LeftButton);
}

QString shown() {
    return frmMain->findChild<QLabel*>(QStringLiteral("lblBox"))->text();
}

TEST(CommaSeparator, TypedPointFailsAndScientificResultsCarryACommaAndReadBack) {
    ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "run this test with LC_ALL=de_DE.UTF-8";
    test::WorkDir dir({"armour.txt", "readme.txt"});
    dir.write("options.txt", "Keys=1\r\n");
    test::ModalCloser boxes;
    createForms();
    frmMain->show();

    click("btn1 btnDecimal btn5 btnAdd");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "'1.5' is not a valid floating point value.");

    click("btnCancel btn1 btn2 btn3 btn4 btn5 btn6 btn7 btn8 btnAdd btn1 btnEquals");
    EXPECT_EQ(shown(), "1,234568E7");
    click("btnMultiply btn2 btnEquals");
    EXPECT_EQ(shown(), "2,469136E7");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    destroyForms();
}

TEST(CommaSeparator, CtrlCCopiesTheDisplayWithTheUsersSeparator) {
    ASSERT_EQ(QLocale::system().decimalPoint(), ",") << "run this test with LC_ALL=de_DE.UTF-8";
    test::WorkDir dir({"armour.txt", "readme.txt"});
    dir.write("options.txt", "Keys=0\r\n");
    test::ModalCloser boxes;
    createForms();
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));

    click("btn1 btn2 btn3 btn4 btn5 btn6 btn7 btn8 btnAdd btn1 btnEquals");
    ASSERT_EQ(shown(), "1,234568E7");
    ASSERT_TRUE(test::pressKey(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,234568E7");
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(test::pressKey(Qt::Key_Insert, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,234568E7");
    EXPECT_EQ(shown(), "1,234568E7");
    EXPECT_TRUE(boxes.boxes().empty());
    destroyForms();
}

} // namespace
