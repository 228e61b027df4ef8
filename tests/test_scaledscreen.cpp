// Both windows on a scaled screen (the scale factor comes from the environment): the
// stand-in for the classic bitmap faces must leave every caption room to show whole.
#include "tests/support/forms.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/setup.h"
#include "ui/startup.h"
#include "widgets/speedbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace quillon;
using quillon::test::WorkDir;

namespace {

QString shown(QString text) {
    return text.remove(QLatin1Char('&'));
}

// The widest line of a caption, in the widget's own font.
int advance(const QWidget* w, const QString& text) {
    int widest = 0;
    for (const QString& line : shown(text).split(QLatin1Char('\n')))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Room for the caption inside the control, by kind of control.
int room(const QWidget* w) {
    const QStyle* style = w->style();
    if (qobject_cast<const QRadioButton*>(w))
        return w->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    if (qobject_cast<const QCheckBox*>(w))
        return w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const SpeedButton*>(w))
        return w->width() - 4; // the two-pixel bevel on either side
    if (qobject_cast<const QGroupBox*>(w))
        return w->width() - 8; // the frame's inset before the title
    return qobject_cast<const QLabel*>(w)->contentsRect().width();
}

QString caption(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() || !label->pixmap().isNull() ? QString() : label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    return {};
}

class ScaledScreen : public test::Forms {
protected:
    void SetUp() override {
        ASSERT_GT(qApp->devicePixelRatio(), 1.0) << "run with QT_SCALE_FACTOR above 1";
        dir.copyData("options.txt");
        start(nullptr, Show::Yes);
    }

    // Every captioned control of a window whose caption is wider than its room.
    static QStringList clipped(const QWidget* window) {
        QStringList found;
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            const QString text = caption(w);
            if (text.isEmpty() || w->objectName().isEmpty())
                continue;
            if (advance(w, text) > room(w))
                found << QStringLiteral("%1 \"%2\": %3 px in %4")
                             .arg(w->objectName(), shown(text))
                             .arg(advance(w, text))
                             .arg(room(w));
        }
        return found;
    }
};

TEST_F(ScaledScreen, EveryCaptionOfBothWindowsFits) {
    const QStringList main = clipped(frmMain);
    EXPECT_TRUE(main.isEmpty()) << main.join(QStringLiteral("; ")).toStdString();
    QStringList setup;
    qsizetype radios = 0;
    ASSERT_TRUE(whileOptionsOpen([&] {
        setup = clipped(frmSetup);
        radios = frmSetup->findChildren<QRadioButton*>().size();
    }));
    EXPECT_TRUE(setup.isEmpty()) << setup.join(QStringLiteral("; ")).toStdString();
    // The check has something to check: the keys and the dialog's pages are captioned.
    EXPECT_GT(frmMain->findChildren<SpeedButton*>().size(), 20);
    EXPECT_GT(radios, 2);
}

// The stand-in face is as tall as the layout's own face, whose metrics do not change with
// the scale: lines of text take the height the layout gives them, so nothing is cut at
// the bottom.
TEST_F(ScaledScreen, TextKeepsTheLayoutsLineHeight) {
    QFont layoutFace(QStringLiteral("MS Sans Serif"));
    layoutFace.setPixelSize(11);
    EXPECT_NEAR(frmMain->fontMetrics().height(), QFontMetrics(layoutFace).height(), 1);
    int dialogHeight = 0;
    ASSERT_TRUE(whileOptionsOpen([&] { dialogHeight = frmSetup->fontMetrics().height(); }));
    EXPECT_NEAR(dialogHeight, QFontMetrics(layoutFace).height(), 1);
}

} // namespace
