// The quiet fallbacks: nothing is written until QT_LOGGING_RULES or the filter rules turn
// the program's categories on, and then each fallback is written in its own category.
#include "platform/globalkey.h"
#include "platform/log.h"
#include "platform/window.h"

#include <QLoggingCategory>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quillon {
namespace {

std::vector<std::pair<std::string, std::string>> written;

// The program's own messages; Qt's go elsewhere.
void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
    const std::string category = context.category ? context.category : "";
    if (category.starts_with("quillon."))
        written.emplace_back(category, message.toStdString());
}

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            GTEST_SKIP() << "the environment sets the logging rules";
        written.clear();
        previous_ = qInstallMessageHandler(keep);
        installed_ = true;
    }
    void TearDown() override {
        if (installed_)
            qInstallMessageHandler(previous_);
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
    for (const Category category : {Category(logPlatform), logWindow, logKeys, logFonts}) {
        EXPECT_FALSE(category().isInfoEnabled()) << category().categoryName();
        EXPECT_FALSE(category().isWarningEnabled()) << category().categoryName();
    }
    takeFallbacks();
    EXPECT_TRUE(written.empty()) << written.front().first << ": " << written.front().second;
}

TEST_F(Log, TurnedOnEachFallbackIsWrittenInItsCategory) {
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*=true"));
    takeFallbacks();
    std::set<std::string> categories;
    for (const auto& [category, message] : written)
        categories.insert(category);
    EXPECT_EQ(categories, (std::set<std::string>{"quillon.keys", "quillon.window"}));
    ASSERT_FALSE(written.empty());
    EXPECT_NE(written.front().second.find("offscreen"), std::string::npos)
        << written.front().second;
}

} // namespace
} // namespace quillon
