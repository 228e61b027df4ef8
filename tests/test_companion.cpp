// The show/hide key and the opacity, as the user meets them: the display's menu by
// right click and by keys, the key dialog by real keys, the next start; and the reading
// of the stored key and its refusals.
#include "core/error.h"
#include "core/options.h"
#include "core/stringlist.h"
#include "platform/globalkey.h"
#include "platform/onscreen.h"
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "ui/companion.h"
#include "ui/main.h"
#include "ui/tapewindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>

using namespace quillon;
using quillon::test::ModalCloser;
using quillon::test::pressKey;

namespace {

// --- The key's text and the refusals ---

TEST(KeyText, ReadsOneCombinationOfThePortableForm) {
    struct Case {
        const char* text;
        std::optional<QKeyCombination> key;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Q", Qt::CTRL | Qt::ALT | Qt::Key_Q},
        {" Ctrl+Shift+F5 ", Qt::CTRL | Qt::SHIFT | Qt::Key_F5},
        {"Meta+Space", Qt::META | Qt::Key_Space},
        {"F12", QKeyCombination(Qt::Key_F12)},
        {"Q", QKeyCombination(Qt::Key_Q)}, // read; refused when it is to be held
        {"", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl+Alt+Q, Ctrl+W", std::nullopt}, // two combinations
        {"Hello world", std::nullopt},
        {"Strg+Q", std::nullopt}, // a translated name is not the portable form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readKeyText(QString::fromLatin1(c.text)), c.key);
    }
    const QKeyCombination key = Qt::CTRL | Qt::ALT | Qt::Key_Q;
    EXPECT_EQ(keyText(key), "Ctrl+Alt+Q");
    EXPECT_EQ(readKeyText(keyText(Qt::META | Qt::SHIFT | Qt::Key_F24)),
              Qt::META | Qt::SHIFT | Qt::Key_F24);
}

TEST(KeyText, AKeyWithoutCtrlAltOrMetaIsRefusedUnlessItIsAFunctionKey) {
    for (QKeyCombination key : {QKeyCombination(Qt::Key_Q), Qt::SHIFT | Qt::Key_Q,
                                QKeyCombination(Qt::Key_Space), Qt::SHIFT | Qt::Key_Return}) {
        const QString refusal = keyRefusal(key);
        EXPECT_TRUE(refusal.startsWith(keyText(key) + " cannot be the show/hide key"))
            << refusal.toStdString();
    }
    for (QKeyCombination key :
         {QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::Key_F24), Qt::SHIFT | Qt::Key_F7,
          Qt::CTRL | Qt::Key_Q, Qt::ALT | Qt::Key_1, Qt::META | Qt::Key_Q})
        EXPECT_EQ(keyRefusal(key), "") << keyText(key).toStdString();
    EXPECT_EQ(keyHeldMessage(Qt::CTRL | Qt::ALT | Qt::Key_Q),
              "Ctrl+Alt+Q is held by another program: choose another key.");
}

TEST(Opacity, AbsentOrOutOfRangeIs100) {
    const std::pair<const char*, int> cases[] = {
        {"", 100},  {"90", 90},   {"50", 50},   {"75", 75},   {"80", 80}, {"49", 100},
        {"0", 100}, {"101", 100}, {"-75", 100}, {"3/4", 100}, {"$4B", 75}};
    for (const auto& [stored, opacity] : cases) {
        StringList file;
        file.appendLine("; before");
        file.appendLine(std::string("opacity=") + stored);
        EXPECT_EQ(opacityOf(Options::of(file).find(option::Opacity)), opacity) << stored;
    }
}

// --- The windows ---

// The desktop's key, as the window system would hold it: refuses what the platforms
// refuse, and the keys the test says another program holds.
class DesktopKey : public GlobalKey {
public:
    static inline std::set<int> heldElsewhere;
    static inline DesktopKey* last = nullptr;
    static inline QString unavailableText;

    DesktopKey() { last = this; }
    ~DesktopKey() override {
        if (last == this)
            last = nullptr;
    }
    QString unavailable() const override { return unavailableText; }
    void hold(std::optional<QKeyCombination> key) override {
        if (key && !keyRefusal(*key).isEmpty())
            throw Error(keyRefusal(*key).toStdString());
        if (key && heldElsewhere.count(key->toCombined()))
            throw Error(keyHeldMessage(*key).toStdString());
        held_ = key;
    }
    void press() { emit pressed(); }
};

class Companion : public test::Forms {
protected:
    void SetUp() override {
        DesktopKey::heldElsewhere.clear();
        DesktopKey::unavailableText.clear();
        GlobalKey::replaceFactory([] { return std::make_unique<DesktopKey>(); });
    }
    void TearDown() override {
        test::Forms::TearDown();
        GlobalKey::replaceFactory({});
    }

    QMenu* openMenu() {
        QWidget* box = mainControl("lblBox");
        QTest::mouseClick(frmMain->windowHandle(), Qt::RightButton, {},
                          box->mapTo(frmMain, box->rect().center()));
        QMenu* shown = menu();
        return shown && shown->isVisible() ? shown : nullptr;
    }
    static QMenu* opacityMenu() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "mnuOpacity")
                return qobject_cast<QMenu*>(w);
        return nullptr;
    }
    // Runs body once the key dialog is the active modal window; opens it with `open`.
    // Returns whether the dialog was still open when body ended, and closes it if so.
    static bool whileKeyDialogOpen(const std::function<void()>& open,
                                   const std::function<void(QDialog*)>& body) {
        bool stillOpen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "frmHotKey" ||
                QGuiApplication::focusWindow() != dialog->windowHandle())
                return;
            poll.stop();
            body(dialog);
            stillOpen = dialog->isVisible();
            if (stillOpen)
                dialog->reject();
        });
        poll.start();
        open();
        return stillOpen;
    }
    // "Show/hide key…" by the keyboard: Up from the top wraps to "Keep the tape", "Keep
    // this place", "Price tape", then this entry.
    void openDialogByKeys() {
        ASSERT_NE(openMenu(), nullptr);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(pressKey(Qt::Key_Up));
        ASSERT_EQ(menu()->activeAction(), action("actHotKey"));
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }
    static std::string lines(const std::string& file) { return file; }

    ModalCloser boxes;
};

const char* const kOptions = "Keys=1\r\nOntop=1\r\n";

TEST_F(Companion, TheEntriesStandBetweenTheClipboardAndTheTapeAndAreNamed) {
    start(kOptions);
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(captions(open),
              QStringList({"Copy", "Paste", "Edit list…", "-", "Opacity", "Show/hide key…", "-",
                           "Price tape", "Keep this place", "Keep the tape"}));
    QMenu* opacity = opacityMenu();
    ASSERT_NE(opacity, nullptr);
    QStringList choices;
    for (QAction* item : opacity->actions()) {
        choices << item->text();
        EXPECT_TRUE(item->isCheckable());
    }
    EXPECT_EQ(choices, QStringList({"100 %", "90 %", "75 %", "50 %"}));
    EXPECT_TRUE(action("actOpacity100")->isChecked());
    // A screen reader reads the entries by their text.
    QAccessibleInterface* items = QAccessible::queryAccessibleInterface(open);
    ASSERT_NE(items, nullptr);
    QStringList names;
    for (int i = 0; i < items->childCount(); ++i)
        names << items->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(names.contains("Opacity")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Show/hide key…")) << names.join(", ").toStdString();
    open->close();
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, AnOpacityChosenByClickOrKeysIsStoredAndAppliedToBothWindows) {
    start(kOptions);
    EXPECT_DOUBLE_EQ(frmMain->windowOpacity(), 1.0);
    // By the pointer: the submenu, then 75 %.
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton, {},
                      open->actionGeometry(opacityMenu()->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return opacityMenu()->isVisible(); }));
    QTest::mouseClick(opacityMenu(), Qt::LeftButton, {},
                      opacityMenu()->actionGeometry(action("actOpacity75")).center());
    EXPECT_EQ(lines(dir.read("options.txt")), lines(std::string(kOptions) + "Opacity=75\r\n"));
    EXPECT_TRUE(action("actOpacity75")->isChecked());
    EXPECT_FALSE(action("actOpacity100")->isChecked());
    EXPECT_NEAR(frmMain->windowOpacity(), 0.75, 0.01);
    EXPECT_NEAR(frmTape->windowOpacity(), 0.75, 0.01);

    // By the keys: Up five times reaches "Opacity", Right opens it, Down to 50 %.
    ASSERT_NE(openMenu(), nullptr);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pressKey(Qt::Key_Up));
    ASSERT_EQ(menu()->activeAction(), opacityMenu()->menuAction());
    ASSERT_TRUE(pressKey(Qt::Key_Right));
    ASSERT_TRUE(QTest::qWaitFor([] { return opacityMenu()->isVisible(); }));
    // The first choice is active as the submenu opens.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pressKey(Qt::Key_Down));
    ASSERT_EQ(opacityMenu()->activeAction(), action("actOpacity50"));
    ASSERT_TRUE(pressKey(Qt::Key_Return));
    EXPECT_EQ(lines(dir.read("options.txt")), lines(std::string(kOptions) + "Opacity=50\r\n"));
    EXPECT_NEAR(frmMain->windowOpacity(), 0.5, 0.01);
    EXPECT_NEAR(frmTape->windowOpacity(), 0.5, 0.01);
    EXPECT_EQ(frmMain->calculator().display(), std::string("0")) << "a key reached the calculator";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, AnOpacityThatCannotBeStoredChangesNothing) {
    start(kOptions);
    dir.remove("options.txt");
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    action("actOpacity50")->trigger();
    open->close();
    // Chosen from a menu that has closed, the keys back with the calculator: the box
    // leaves them there, and a second failure brings no second box.
    action("actOpacity75")->trigger();
    EXPECT_TRUE(boxes.boxes().empty());
    const std::vector<QMessageBox*> shown = test::backgroundBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->text().toStdString(),
              "Cannot open file " + test::local("options.txt") + ".");
    EXPECT_TRUE(action("actOpacity100")->isChecked());
    EXPECT_DOUBLE_EQ(frmMain->windowOpacity(), 1.0);
    EXPECT_TRUE(frmMain->isActiveWindow());
    shown.front()->close();
}

TEST_F(Companion, StoredValuesApplyAtStart) {
    start("Keys=1\r\nOpacity=90\r\nHotKey=Ctrl+Shift+F5\r\n", Show::No);
    EXPECT_NEAR(frmMain->windowOpacity(), 0.9, 0.01) << "before the first showing";
    EXPECT_NEAR(frmTape->windowOpacity(), 0.9, 0.01);
    EXPECT_TRUE(action("actOpacity90")->isChecked());
    ASSERT_NE(DesktopKey::last, nullptr);
    EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::SHIFT | Qt::Key_F5);
    // Passed over without a box, but logged.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (context.category && QByteArray(context.category).startsWith("quillon."))
                logged << QString::fromLatin1(context.category) + ": " + message;
        });
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*=true"));
    for (const char* options :
         {"Opacity=20\r\nHotKey=Q\r\n", "Opacity=x\r\nHotKey=Ctrl+\r\n", ""}) {
        SCOPED_TRACE(options);
        start(options, Show::No);
        EXPECT_DOUBLE_EQ(frmMain->windowOpacity(), 1.0);
        EXPECT_TRUE(action("actOpacity100")->isChecked());
        EXPECT_EQ(DesktopKey::last->held(), std::nullopt);
    }
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(before);
    EXPECT_TRUE(boxes.boxes().empty()) << "start-up says nothing of these lines";
    for (const char* said : {"quillon.window: Opacity 20", "quillon.files: options.txt: Opacity",
                             "quillon.keys: HotKey Ctrl+ is no key"})
        EXPECT_FALSE(logged.filter(QString::fromLatin1(said)).isEmpty())
            << said << " in " << logged.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Companion, TheDialogTakesTheKeyByRealKeysAndStoresIt) {
    start(kOptions);
    const bool open = whileKeyDialogOpen(
        [this] { openDialogByKeys(); },
        [](QDialog* dialog) {
            auto* field = dialog->findChild<QKeySequenceEdit*>("edHotKey");
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), field) << "the field has the focus first";
            EXPECT_EQ(field->accessibleName(), "Show/hide key");
            ASSERT_TRUE(pressKey(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier));
            // A second key replaces the first: the field holds one.
            ASSERT_TRUE(pressKey(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier));
            EXPECT_TRUE(QTest::qWaitFor([field] {
                return field->keySequence() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q);
            })) << field->keySequence().toString().toStdString();
            // Tab leaves the field for the buttons; Enter is OK wherever the focus is.
            ASSERT_TRUE(pressKey(Qt::Key_Tab));
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "btnNoKey");
            ASSERT_TRUE(pressKey(Qt::Key_Tab));
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "btnOK");
            ASSERT_TRUE(pressKey(Qt::Key_Return));
        });
    EXPECT_FALSE(open) << "OK did not close the dialog";
    EXPECT_EQ(lines(dir.read("options.txt")),
              lines(std::string(kOptions) + "HotKey=Ctrl+Alt+Q\r\n"));
    EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::ALT | Qt::Key_Q);

    // "No key", reached by Tab and pressed by Space, turns it off: the line goes.
    whileKeyDialogOpen(
        [this] { openDialogByKeys(); },
        [](QDialog* dialog) {
            EXPECT_EQ(dialog->findChild<QKeySequenceEdit*>("edHotKey")->keySequence(),
                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q));
            ASSERT_TRUE(pressKey(Qt::Key_Tab));
            ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "btnNoKey");
            ASSERT_TRUE(pressKey(Qt::Key_Space));
        });
    EXPECT_EQ(lines(dir.read("options.txt")), lines(kOptions));
    EXPECT_EQ(DesktopKey::last->held(), std::nullopt);

    // Escape in the field cancels.
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog*) {
                           ASSERT_TRUE(pressKey(Qt::Key_F8, Qt::ControlModifier));
                           ASSERT_TRUE(pressKey(Qt::Key_Escape));
                       });
    EXPECT_EQ(lines(dir.read("options.txt")), lines(kOptions));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, RefusedKeysAreNamedAndNothingIsStored) {
    start("Keys=1\r\nHotKey=Ctrl+Alt+W\r\n");
    DesktopKey::heldElsewhere = {(Qt::CTRL | Qt::ALT | Qt::Key_Q).toCombined()};
    struct Case {
        QKeyCombination key;
        const char* message;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::ALT | Qt::Key_Q,
         "Ctrl+Alt+Q is held by another program: choose another key."},
        {Qt::SHIFT | Qt::Key_Q, "Shift+Q cannot be the show/hide key: every program would lose it. "
                                "Choose a key with Ctrl, Alt or Meta, or a function key."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::size_t seen = boxes.boxes().size();
        bool stayed = false;
        whileKeyDialogOpen([this] { openDialogByKeys(); },
                           [&](QDialog* dialog) {
                               ASSERT_TRUE(pressKey(c.key.key(), c.key.keyboardModifiers()));
                               ASSERT_TRUE(pressKey(Qt::Key_Return));
                               stayed = dialog->isVisible();
                           });
        EXPECT_TRUE(stayed) << "a refusal closed the dialog";
        ASSERT_EQ(boxes.boxes().size(), seen + 1);
        EXPECT_EQ(boxes.boxes().back().text, c.message);
        EXPECT_EQ(lines(dir.read("options.txt")), "Keys=1\r\nHotKey=Ctrl+Alt+W\r\n");
        EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::ALT | Qt::Key_W) << "the old key stays";
    }
}

TEST_F(Companion, AStoredKeyTakenMeanwhileIsNotHeldAndTheDialogSaysWhy) {
    DesktopKey::heldElsewhere = {(Qt::CTRL | Qt::ALT | Qt::Key_Q).toCombined()};
    start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
    EXPECT_TRUE(boxes.boxes().empty()) << "start-up shows no box for it";
    EXPECT_EQ(DesktopKey::last->held(), std::nullopt);
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) {
                           auto* note = dialog->findChild<QLabel*>("lblHotKeyNote");
                           ASSERT_NE(note, nullptr);
                           EXPECT_TRUE(note->isVisible());
                           EXPECT_EQ(note->text().toStdString(),
                                     "Ctrl+Alt+Q is held by another program: choose another key.");
                       });
    EXPECT_EQ(dir.read("options.txt"), "Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n") << "kept for later";
}

TEST_F(Companion, WhereTheDesktopOffersNoKeyTheDialogSaysSoAndStoresNothing) {
    DesktopKey::unavailableText = "This Wayland desktop offers no global shortcuts portal.";
    start(kOptions);
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) {
                           auto* note = dialog->findChild<QLabel*>("lblHotKeyNote");
                           ASSERT_NE(note, nullptr);
                           EXPECT_TRUE(note->isVisible());
                           EXPECT_EQ(note->text(), DesktopKey::unavailableText);
                           EXPECT_FALSE(
                               dialog->findChild<QKeySequenceEdit*>("edHotKey")->isEnabled());
                           ASSERT_TRUE(pressKey(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier));
                           ASSERT_TRUE(pressKey(Qt::Key_Return));
                       });
    EXPECT_EQ(lines(dir.read("options.txt")), lines(kOptions));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, TheKeyShowsTheProgramAndPutsItAwayWithTheTape) {
    start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
    frmTape->setWanted(true);
    ASSERT_TRUE(frmTape->isVisible());
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    DesktopKey::last->press();
    ASSERT_TRUE(QTest::qWaitFor([] { return frmMain->isMinimized(); })) << "active: minimised";
    // Nothing here takes a minimised window off the screen; the tape follows what is on
    // screen (the X server end-to-end run sees both go).
    EXPECT_EQ(frmTape->isVisible(), onScreen(frmMain));
    DesktopKey::last->press();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain)) << "minimised: shown and active";
    EXPECT_FALSE(frmMain->isMinimized());
    EXPECT_TRUE(frmTape->isVisible());
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
