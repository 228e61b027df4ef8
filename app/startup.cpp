#include "app/startup.h"

#include "app/displaymenu.h"
#include "app/main.h"
#include "app/tapewindow.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"
#include "platform/pictures.h"
#include "platform/sessionbus.h"
#include "platform/window.h"
#include "settings/setup.h"

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

void createForms() {
    setApplicationTitle(QStringLiteral("Quillon"));
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillon"));
    // Every window shows it, the dialog and the price tape included.
    QApplication::setWindowIcon(pictures::icon());
    frmMain = new TfrmMain;
    // Read now, so that an unreadable help text stops start-up before any window shows.
    // The dialog itself is made when it is first opened: made here it would cost every
    // start a dialog window that most runs never open.
    auto helpLines = std::make_shared<std::vector<std::string>>(TfrmSetup::readHelp());
    // The tape hears the calculator and the pricing through their listeners.
    frmTape = new TfrmTape;
    TfrmMain* main = frmMain;
    TfrmTape* tape = frmTape;
    main->calculator().setListener(&tape->tape());
    main->pricer().setListener(&tape->tape());
    tape->dockTo(main);
    new DisplayMenu(main, tape);
    // OK's preferences reach the main window through these; the dialog knows no window.
    PreferenceHooks hooks;
    hooks.quality = [main](int32_t quality) { main->pressQuality(quality); };
    hooks.hints = [main](bool on) { main->setHints(on); };
    hooks.stayOnTop = [main, tape](bool on) {
        main->setStayOnTop(on);
        tape->follow();
    };
    hooks.keys = [main](bool on) { main->keysEnabled = on; };
    hooks.difficultFirst = [main](bool on) { main->difficultFirst = on; };
    main->setOptionsOpener([main, hooks = std::move(hooks), helpLines] {
        if (!frmSetup) {
            frmSetup = new TfrmSetup(std::move(*helpLines));
            frmSetup->setOwner(main, hooks);
        }
        frmSetup->exec();
    });
}

void destroyForms() {
    delete frmSetup;
    frmSetup = nullptr;
    delete frmMain;
    frmMain = nullptr;
    // After the main window, whose calculator and pricer report to it.
    delete frmTape;
    frmTape = nullptr;
}

int runForms() {
    try {
        createForms();
    } catch (const std::exception& e) {
        destroyForms();
        showFatal(e.what());
        return 1;
    }
    frmMain->show();
    const int status = QApplication::exec();
    destroyForms();
    return status;
}

int runApplication(int argc, char** argv) {
    // Overlaps the bus connection with the application object's own start-up. Nothing may
    // write to the environment from here until wait() returns.
    SessionBusOpener bus(argc, argv);
    QApplication app(argc, argv);
    bus.wait();
    return runForms();
}

} // namespace quillon
