#include "ui/startup.h"

#include "core/options.h"
#include "core/version.h"
#include "platform/datafolder.h"
#include "platform/desktop.h"
#include "platform/dialogstack.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"
#include "platform/instance.h"
#include "platform/memory.h"
#include "platform/sessionbus.h"
#include "platform/window.h"
#include "platform/windowsystem.h"
#include "ui/companion.h"
#include "ui/displaymenu.h"
#include "ui/foldernotice.h"
#include "ui/main.h"
#include "ui/setup.h"
#include "ui/tapewindow.h"
#include "widgets/pictures.h"

#include <QApplication>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

namespace {
// The windows' one owner; each window is handed what it needs of the others.
struct Forms {
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TfrmTape> tape;
    std::unique_ptr<TfrmSetup> setup;

    // The dialog first, then the main window, whose calculator and pricer report to the
    // tape, then the tape.
    ~Forms() {
        setup.reset();
        main.reset();
        tape.reset();
    }
};
std::unique_ptr<Forms> forms;
} // namespace

void createForms() {
    setApplicationTitle(QStringLiteral("Quillon"));
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kDesktopFileName));
    // Every window shows it, the dialog and the price tape included.
    QApplication::setWindowIcon(pictures::icon());
    resetFolderNotice();
    forms = std::make_unique<Forms>();
    forms->main = std::make_unique<TfrmMain>();
    TfrmMain* main = forms->main.get();
    // Read now, so that an unreadable help text stops start-up before any window shows.
    // The dialog itself is made when it is first opened: made here it would cost every
    // start a dialog window that most runs never open.
    auto helpLines = std::make_shared<std::vector<std::string>>(TfrmSetup::readHelp());
    // The tape hears the calculator and the pricing through their listeners.
    forms->tape = std::make_unique<TfrmTape>();
    TfrmTape* tape = forms->tape.get();
    main->calculator().setListener(&tape->tape());
    main->itemSession().setListener(&tape->tape());
    tape->dockTo(main);
    tape->keepFromStart(main->keptTapeAtStart());
    new CompanionEntries(main, tape, new DisplayMenu(main, tape));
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
        if (!forms->setup) {
            forms->setup = std::make_unique<TfrmSetup>(std::move(*helpLines));
            forms->setup->setOwner(main, hooks);
        }
        forms->setup->exec();
    });
}

void destroyForms() {
    forms.reset();
}

int runForms() {
    try {
        createForms();
    } catch (const std::exception& e) {
        destroyForms();
        showFatal(e.what());
        return 1;
    }
    // An installer's request to close is the close button's, unless a dialog is open.
    RunningInstance instance([main = forms->main.get()] {
        if (!QApplication::activeModalWidget())
            main->close();
    });
    forms->main->show();
    const int status = QApplication::exec();
    destroyForms();
    return status;
}

namespace {
// A file that cannot be read counts as off here; the main window reports it.
bool stayOnTopSaved() {
    try {
        return Options::read(optionsPath()).get(option::Ontop) == 1;
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

int runApplication(int argc, char** argv) {
    useOneHeap();
    // Every data file, the options read just below included, is opened by its name in
    // the data folder.
    enterDataFolder();
    // Chosen before the application object, which loads the platform plugin, and before
    // the bus thread, as it reads the environment.
    CommandLine line(argc, argv,
                     preferredPlatform(readWindowSystemSigns(argc, argv), stayOnTopSaved));
    // Overlaps the bus connection with the application object's own start-up. Nothing may
    // write to the environment from here until wait() returns.
    // The font configuration, which the first painting needs, is read on the same thread:
    // a thread of its own would cost memory for little more overlap.
    SessionBusOpener bus(line.argc(), line.argv(), kDbusLauncherFolder, readFontConfig);
    QApplication app(line.argc(), line.argv());
    applyDesktopStyle();
    keepDialogsAboveOwnWindows();
    bus.wait();
    // The font list fills while the windows are built; the main window waits for it, if
    // need be, before it first measures text.
    FontPreparation fonts;
    return runForms();
}

} // namespace quillon
