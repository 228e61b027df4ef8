#include "tests/support/forms.h"

#include "app/main.h"
#include "app/startup.h"
#include "settings/setup.h"

#include <QTest>

namespace quillon::test {

void Forms::TearDown() {
    destroyForms();
}

void Forms::start(const char* options, Show show) {
    destroyForms();
    if (options)
        dir.write("options.txt", options);
    createForms();
    if (show == Show::No)
        return;
    frmMain->show();
    if (show == Show::Active) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    }
}

QWidget* Forms::mainWindow() {
    return frmMain;
}

QWidget* Forms::setupWindow() {
    return frmSetup;
}

} // namespace quillon::test
