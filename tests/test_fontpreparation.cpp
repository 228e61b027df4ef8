// Start-up fills the font list and registers the classic faces on a thread of its own
// while the windows are built. The main window, shown meanwhile or without that thread,
// must still measure in those faces, and nothing may wait on anything for ever.
#include "platform/fonts.h"
#include "tests/support/forms.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillon;

namespace {

QWidget* frmMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QStringLiteral("frmMain"))
            return window;
    return nullptr;
}

bool classicFacesInstalled() {
    return QFile::exists(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf")) &&
           QFile::exists(QStringLiteral("/usr/share/wine/fonts/small_fonts.ttf"));
}

class FontPreparationTest : public test::Forms {
protected:
    void SetUp() override {
        if (!classicFacesInstalled())
            GTEST_SKIP() << "the free builds of the classic faces are not installed";
        dir.copyData("options.txt");
    }

    // The faces the main window and its title are measured in, as it shows them.
    void expectClassicFaces() {
        const QWidget* window = frmMainWindow();
        const auto* title = mainControl<QLabel>("lblTitle");
        ASSERT_NE(window, nullptr);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(QFontInfo(window->font()).family().toStdString(), "MS Sans Serif");
        EXPECT_EQ(QFontInfo(title->font()).family().toStdString(), "Small Fonts");
        // Fitted to the classic face: wide enough for the whole title and no wider.
        EXPECT_EQ(title->width(), title->sizeHint().width());
    }
};

TEST_F(FontPreparationTest, WindowShownWhileTheThreadWorksUsesTheClassicFaces) {
    // The window is built and shown at once, so its first measurement may come while
    // the thread is still registering the faces or filling the list.
    FontPreparation fonts;
    start(nullptr, Show::Yes);
    expectClassicFaces();
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("MS Sans Serif")));
    EXPECT_TRUE(families.contains(QStringLiteral("Small Fonts")));
}

TEST_F(FontPreparationTest, WithoutTheThreadTheFirstShowingPreparesTheFonts) {
    // As where no thread could be started: the main window does the work itself before
    // it measures its title.
    start(nullptr, Show::Yes);
    expectClassicFaces();
}

TEST(FontPreparation, PreparingOnTheMainThreadToo) {
    if (!classicFacesInstalled())
        GTEST_SKIP() << "the free builds of the classic faces are not installed";
    // Both ask; whichever comes second waits for the first and finds the work done.
    FontPreparation fonts;
    prepareFonts();
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("MS Sans Serif")));
}

} // namespace
