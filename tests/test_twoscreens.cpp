// Two monitors side by side (tests/support/twoscreens.json: 800 x 600 on the left,
// 1024 x 768 on the right): the options dialog opens on the monitor of the main window.
#include "tests/support/forms.h"
#include "ui/main.h"
#include "ui/setup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

class TwoScreens : public test::Forms {
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::screens().size(), 2); }

    // Opens the options over the main window, notes where the dialog shows, and moves
    // it to `moveTo` before it closes, as a user drags it.
    QPoint openedAt(std::optional<QPoint> moveTo = std::nullopt) {
        QPoint at(-1, -1);
        EXPECT_TRUE(whileOptionsOpen([&] {
            at = frmSetup->pos();
            if (moveTo)
                frmSetup->move(*moveTo);
        }));
        return at;
    }
};

// Centred as (monitor width - 383) / 2, (monitor height - 374) / 2 on that monitor.
const QPoint kCentredLeft((800 - 383) / 2, (600 - 374) / 2);
const QPoint kCentredRight(800 + (1024 - 383) / 2, (768 - 374) / 2);

TEST_F(TwoScreens, TheDialogOpensFirstCentredOnTheMonitorOfTheMainWindow) {
    start("KeepPlace=1\r\nWindowLeft=1300\r\nWindowTop=200\r\n");
    ASSERT_EQ(frmMain->pos(), QPoint(1300, 200));
    EXPECT_EQ(openedAt(), kCentredRight);

    start("KeepPlace=1\r\nWindowLeft=40\r\nWindowTop=30\r\n");
    EXPECT_EQ(openedAt(), kCentredLeft);

    // Half on each: the monitor with the larger part.
    start("KeepPlace=1\r\nWindowLeft=760\r\nWindowTop=30\r\n");
    EXPECT_EQ(openedAt(), kCentredRight);
}

TEST_F(TwoScreens, LaterShowingsKeepTheLastPlaceWhileItIsOnAMonitor) {
    start("KeepPlace=1\r\nWindowLeft=1300\r\nWindowTop=200\r\n");
    EXPECT_EQ(openedAt(QPoint(100, 50)), kCentredRight);
    // The user left it on the other monitor, and it comes back there.
    EXPECT_EQ(openedAt(QPoint(1500, 300)), QPoint(100, 50));
    EXPECT_EQ(openedAt(QPoint(1800, 10)), QPoint(1500, 300));
    EXPECT_EQ(openedAt(QPoint(1300, -20)), QPoint(1800, 10)) << "its top is partly on one";
    // Its top off every monitor, as after one is unplugged: centred where the main
    // window is.
    EXPECT_EQ(openedAt(QPoint(-500, 700)), kCentredRight) << "its top was above the monitors";
    frmMain->move(50, 60);
    EXPECT_EQ(openedAt(), kCentredLeft) << "centred on the monitor the main window is on now";
    EXPECT_EQ(openedAt(), kCentredLeft);
}

} // namespace
