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
#include "ui/ownkeys.h"
#include "ui/tapewindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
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
using quillon::test::typeKeys;

namespace {

// --- The key's text and the refusals ---

TEST(KeyText, ReadsOneCombinationOfThePortableForm) {
    // A key of std::nullopt marks text that must be refused, so one comparison per row covers both
    // reading and refusing.
    struct Case {
        const char* text;
        std::optional<QKeyCombination> key;
    };
    // Qt::CTRL and its like are Qt::Modifier values, which have no keypad member. The rows with
    // Num therefore build the QKeyCombination from Qt::KeyboardModifiers.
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
        {"Ctrl", std::nullopt},   // a modifier alone
        // The keypad's keys keep the keypad; the text of today's files means what it did.
        {"Ctrl+Num+*", QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Asterisk)},
        {"Ctrl+Alt+Num+1",
         QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_1)},
        {"Ctrl+*", Qt::CTRL | Qt::Key_Asterisk},
        {"Ctrl++", Qt::CTRL | Qt::Key_Plus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readKeyText(QString::fromLatin1(c.text)), c.key);
    }
    // The other direction: keyText must write what readKeyText reads. Meta+Shift+F24 makes the
    // round trip, and in "Ctrl+Alt+Num++" the last plus is the key while the one before it is a
    // separator.
    const QKeyCombination key = Qt::CTRL | Qt::ALT | Qt::Key_Q;
    EXPECT_EQ(keyText(key), "Ctrl+Alt+Q");
    EXPECT_EQ(readKeyText(keyText(Qt::META | Qt::SHIFT | Qt::Key_F24)),
              Qt::META | Qt::SHIFT | Qt::Key_F24);
    EXPECT_EQ(keyText(QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier,
                                      Qt::Key_Plus)),
              "Ctrl+Alt+Num++");
}

// Feeds hand-built key events to pressedKey, with no window involved. Shift stays with letters and
// function keys (Ctrl+Shift+Q, Shift+F5) but goes where it picked the character: Ctrl+Shift with
// Key_Plus is recorded as Ctrl++, and Ctrl+Shift+Num+1 as Ctrl+Num+1. A press of a modifier alone
// gives std::nullopt, so nothing is recorded until a real key follows.
TEST(KeyText, APressGivesTheWholeKeyWithItsKeypadAndWithoutAShiftThatOnlyChoseTheCharacter) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QKeyCombination> recorded;
    };
    const Case cases[] = {
        {Qt::Key_Control, Qt::ControlModifier, std::nullopt},
        {Qt::Key_Shift, Qt::ShiftModifier, std::nullopt},
        {Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, Qt::CTRL | Qt::SHIFT | Qt::Key_Q},
        {Qt::Key_F5, Qt::ShiftModifier, Qt::SHIFT | Qt::Key_F5},
        // Shift+= types "+": the character names the key.
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, Qt::CTRL | Qt::Key_Plus},
        {Qt::Key_Exclam, Qt::AltModifier | Qt::ShiftModifier, Qt::ALT | Qt::Key_Exclam},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier,
         QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Plus)},
        {Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier,
         QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1)},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(pressedKey(event), c.recorded) << int(c.key) << " " << int(c.modifiers);
    }
}

// The whole sentence is compared, so a change of wording in ownKeyRefusal has to be made here too.
// The dialog test further down repeats the beginnings of several of these.
TEST(KeyText, QuillonsOwnKeysAreRefusedByWhatTheyDo) {
    const std::pair<QKeyCombination, const char*> own[] = {
        {Qt::CTRL | Qt::Key_C, "Ctrl+C is Quillon's own key: it copies the display. Choose "
                               "another key."},
        {Qt::ALT | Qt::Key_W, "Alt+W is Quillon's own key: it chooses the weapons list. Choose "
                              "another key."},
        {QKeyCombination(Qt::Key_F1), "F1 is Quillon's own key: it opens the options. Choose "
                                      "another key."},
        {Qt::SHIFT | Qt::Key_F10, "Shift+F10 is Quillon's own key: it opens the display's menu. "
                                  "Choose another key."},
        {QKeyCombination(Qt::Key_Menu), "Menu is Quillon's own key: it opens the display's menu. "
                                        "Choose another key."},
        {Qt::CTRL | Qt::Key_S, "Ctrl+S is Quillon's own key: it saves the price tape. Choose "
                               "another key."},
        {Qt::CTRL | Qt::Key_V, "Ctrl+V is Quillon's own key: it pastes into the fields of the "
                               "options. Choose another key."},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_7),
         "Num+7 is Quillon's own key: it types 7 in the calculator. Choose another key."},
        {QKeyCombination(Qt::Key_Return), "Return is Quillon's own key: it is the calculator's "
                                          "equals. Choose another key."},
    };
    for (const auto& [key, message] : own)
        EXPECT_EQ(ownKeyRefusal(key).toStdString(), message);
    // Near misses that must stay free: Ctrl+F1 although F1 is taken, and Alt+Q although Alt+W is.
    // An empty string means no refusal.
    for (QKeyCombination free :
         {Qt::CTRL | Qt::ALT | Qt::Key_Q, Qt::CTRL | Qt::Key_F1,
          QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Asterisk),
          Qt::ALT | Qt::Key_Q, QKeyCombination(Qt::Key_F12)})
        EXPECT_EQ(ownKeyRefusal(free), "") << keyText(free).toStdString();
}

// keyRefusal judges the form of the key and ownKeyRefusal what Quillon uses it for. F1 shows the
// difference: it passes here as a function key, yet the test above has it refused as Quillon's
// own. Shift does not count as a modifier that makes a letter, Space or Return acceptable.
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
    // The limits are tried from both sides: 50 is kept and 49 is not, and 101 falls back to 100.
    // 80 is kept although the menu has no such entry. "$4B" is read as hexadecimal, 4 * 16 + 11 =
    // 75, while "3/4" is no number and gives 100.
    const std::pair<const char*, int> cases[] = {
        {"", 100},  {"90", 90},   {"50", 50},   {"75", 75},   {"80", 80}, {"49", 100},
        {"0", 100}, {"101", 100}, {"-75", 100}, {"3/4", 100}, {"$4B", 75}};
    for (const auto& [stored, opacity] : cases) {
        StringList file;
        file.appendLine("; before");
        // The name is in lower case here and written as "Opacity=" by the program, so finding it
        // must not depend on case. The empty row gives a line with nothing after the equals sign.
        file.appendLine(std::string("opacity=") + stored);
        EXPECT_EQ(opacityOf(Options::of(file).find(option::Opacity)), opacity) << stored;
    }
}

// --- The windows ---

// The desktop's key, as the window system would hold it: refuses what the platforms
// refuse, and the keys the test says another program holds.
class DesktopKey : public GlobalKey {
public:
    // Static, because the object is made by the factory while the windows start: a test sets this
    // before start() and the new DesktopKey meets it at its first hold(). The keys are kept as the
    // int of toCombined(), which gives std::set an order to sort by.
    static inline std::set<int> heldElsewhere;
    // The DesktopKey made most recently, not owned here. Tests read it again after each start(),
    // since a start can replace the object.
    static inline DesktopKey* last = nullptr;
    // Empty means the desktop does offer a show/hide key; other text is the reason unavailable()
    // reports.
    static inline QString unavailableText;

    DesktopKey() {
        last = this;
        // The keyboard stays where it last went: nothing takes it from a window that
        // is only asked to minimise.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            // Focus going to no window is ignored, so keyboard_ goes on naming the window that had
            // it last.
            if (w)
                keyboard_ = w;
        });
        // The signal reports later changes alone, so the window that has the focus already is
        // taken here.
        keyboard_ = QGuiApplication::focusWindow();
    }
    ~DesktopKey() override {
        // A successor may have been constructed before this one is destroyed. Without the check
        // its entry in last would be wiped out.
        if (last == this)
            last = nullptr;
    }
    QString unavailable() const override { return unavailableText; }
    // Both refusals throw before held_ is assigned, so a failed call leaves the earlier key in
    // force; the tests of refused keys rely on this. std::nullopt passes both checks and lets go
    // of the key.
    void hold(std::optional<QKeyCombination> key) override {
        if (key && !keyRefusal(*key).isEmpty())
            throw Error(keyRefusal(*key).toStdString());
        if (key && heldElsewhere.count(key->toCombined()))
            throw Error(keyHeldMessage(*key).toStdString());
        held_ = key;
    }
    // Plays the part of the desktop reporting the held key. It emits whether or not a key is held.
    void press() { emit pressed(); }
    // What is put away over the main window, and how often.
    static inline int putAwayOverCount = 0;

protected:
    // As a desktop without a window manager does: nothing to minimise into.
    void putAway(QWidget* window) override { window->hide(); }
    // The handle is tested first because a widget without a native window has a null one, which
    // would equal a null keyboard_. Visibility counts too: a window hidden by putAway can still be
    // the one in keyboard_, and the next press has to show it instead of putting it away again.
    bool hasKeyboard(const QWidget* window) const override {
        return window->windowHandle() && keyboard_ == window->windowHandle() && window->isVisible();
    }
    // A QPointer, so it turns null when the window is destroyed at the next start and does not
    // dangle.
    QPointer<QWindow> keyboard_;
    // Counts the call and then lets the base class do its work, so a test can check both that it
    // was asked for and what became of the window.
    void putAwayOver(QWidget* window) override {
        ++putAwayOverCount;
        GlobalKey::putAwayOver(window);
    }
};

// Fixture for the window tests. It swaps the desktop's key for a DesktopKey and drives the real
// menu and dialog. SetUp starts no windows: each test first sets what the desktop should answer
// and then calls start() with its own options.
class Companion : public test::Forms {
protected:
    void SetUp() override {
        DesktopKey::heldElsewhere.clear();
        DesktopKey::unavailableText.clear();
        DesktopKey::putAwayOverCount = 0;
        // Must be in place before start(), or the windows would come up with the platform's own
        // key.
        GlobalKey::replaceFactory([] { return std::make_unique<DesktopKey>(); });
    }
    void TearDown() override {
        // The base class tears down first, while the replacement is still installed; then the
        // factory is taken out so that it does not outlast this fixture.
        test::Forms::TearDown();
        GlobalKey::replaceFactory({});
    }

    QMenu* openMenu() {
        QWidget* box = mainControl("lblBox");
        // The click is sent to the native window at the label's mapped centre, so Qt finds the
        // label itself and turns the right button into a context menu request. A click sent
        // straight to the widget would deliver the mouse events without that request.
        QTest::mouseClick(frmMain->windowHandle(), Qt::RightButton, {},
                          box->mapTo(frmMain, box->rect().center()));
        QMenu* shown = menu();
        return shown && shown->isVisible() ? shown : nullptr;
    }
    static QMenu* opacityMenu() {
        // A QMenu is a window of its own even when it has a parent, so the submenu is found among
        // the top-level widgets. The result is null when no such menu exists.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "mnuOpacity")
                return qobject_cast<QMenu*>(w);
        return nullptr;
    }
    // Runs body once the key dialog is the active modal window; opens it with `open`.
    // Returns whether the dialog was still open when body ended, and closes it if so.
    static bool whileKeyDialogOpen(const std::function<void()>& open,
                                   const std::function<void(QDialog*)>& body) {
        // The dialog runs its own event loop inside open(), so code after that call is too late to
        // reach it. The timer fires within that loop and runs body there. If the dialog never gets
        // the focus, body does not run and the result stays false.
        bool stillOpen = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Being the modal widget is not enough: pressed keys go to the window with the focus,
            // so body waits until the dialog has it too.
            if (!dialog || dialog->objectName() != "frmHotKey" ||
                QGuiApplication::focusWindow() != dialog->windowHandle())
                return;
            // Stopped before body, which can run event loops of its own, for instance under an
            // error box. A further tick there would enter body a second time.
            poll.stop();
            body(dialog);
            // The dialog can still be asked after body has accepted it: this handler runs inside
            // the dialog's event loop, which cannot return before the handler does.
            stillOpen = dialog->isVisible();
            // A dialog left open would keep open() from returning.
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
        // A failed ASSERT leaves this helper but not the test that called it. The dialog then does
        // not open and the caller's body is not run.
        ASSERT_NE(openMenu(), nullptr);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(pressKey(Qt::Key_Up));
        // Checked before Return, so that a changed menu order fails here and does not trigger some
        // other entry.
        ASSERT_EQ(menu()->activeAction(), action("actHotKey"));
        // Comes back once the dialog has closed, which is why callers hand this helper to
        // whileKeyDialogOpen and do not call it directly.
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    }
    // Hands the text back unchanged, so comparisons made through it are exact down to each "\r\n".
    static std::string lines(const std::string& file) { return file; }

    // Records the modal message boxes that open and closes them, so that a box does not hold up
    // the test. Boxes that are not modal do not show up here; see test::backgroundBoxes().
    ModalCloser boxes;
};

// Has neither an Opacity nor a HotKey line, so a test that stores one of them can expect exactly
// this text plus the new line.
const char* const kOptions = "Keys=1\r\nOntop=1\r\n";

TEST_F(Companion, TheEntriesStandBetweenTheClipboardAndTheTapeAndAreNamed) {
    start(kOptions);
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    // The order matters beyond this test: counted upwards without the separators, "Show/hide key…"
    // is the fourth entry and "Opacity" the fifth. A new entry below them changes the number of Up
    // presses in openDialogByKeys and in the opacity test.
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
    // No opacity is stored, so the mark stands on the default.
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
    // The entry that opens a submenu is the submenu's menuAction(), and its place is asked of the
    // menu that contains it.
    QTest::mouseClick(open, Qt::LeftButton, {},
                      open->actionGeometry(opacityMenu()->menuAction()).center());
    // The submenu need not be up when the click returns, and a click on a hidden menu would choose
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([] { return opacityMenu()->isVisible(); }));
    QTest::mouseClick(opacityMenu(), Qt::LeftButton, {},
                      opacityMenu()->actionGeometry(action("actOpacity75")).center());
    EXPECT_EQ(lines(dir.read("options.txt")), lines(std::string(kOptions) + "Opacity=75\r\n"));
    EXPECT_TRUE(action("actOpacity75")->isChecked());
    EXPECT_FALSE(action("actOpacity100")->isChecked());
    // Qt keeps a window's opacity in 8 bits, so 0.75 * 255 = 191.25 is stored as 191 and read back
    // as about 0.749. Hence the tolerance; full opacity is 255 / 255 and can be compared exactly.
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
    // From "100 %" three Downs pass 90 and 75 and reach 50.
    ASSERT_EQ(opacityMenu()->activeAction(), action("actOpacity50"));
    ASSERT_TRUE(pressKey(Qt::Key_Return));
    // The Opacity line is replaced where it stands; a second one would show up as extra text.
    EXPECT_EQ(lines(dir.read("options.txt")), lines(std::string(kOptions) + "Opacity=50\r\n"));
    EXPECT_NEAR(frmMain->windowOpacity(), 0.5, 0.01);
    EXPECT_NEAR(frmTape->windowOpacity(), 0.5, 0.01);
    EXPECT_EQ(frmMain->calculator().display(), std::string("0")) << "a key reached the calculator";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, AnOpacityThatCannotBeStoredChangesNothing) {
    start(kOptions);
    // With the options file gone the choice has nowhere to be stored, which is what makes both
    // triggers below fail.
    dir.remove("options.txt");
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    action("actOpacity50")->trigger();
    open->close();
    // Chosen from a menu that has closed, the keys back with the calculator: the box
    // leaves them there, and a second failure brings no second box.
    action("actOpacity75")->trigger();
    // The message must come in a box that is not modal, so the ModalCloser has seen nothing and
    // the box is looked up by backgroundBoxes().
    EXPECT_TRUE(boxes.boxes().empty());
    const std::vector<QMessageBox*> shown = test::backgroundBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->text().toStdString(),
              "Cannot open file " + test::local("options.txt") + ".");
    // Triggering a checkable action moves the mark before the program gets to store anything, so
    // after the failure the mark must have been put back.
    EXPECT_TRUE(action("actOpacity100")->isChecked());
    EXPECT_DOUBLE_EQ(frmMain->windowOpacity(), 1.0);
    EXPECT_TRUE(frmMain->isActiveWindow());
    // The ModalCloser does not deal with this box, so the test closes it itself.
    shown.front()->close();
}

TEST_F(Companion, StoredValuesApplyAtStart) {
    // The windows are created but not shown, so a value that was applied on showing would be
    // missed here.
    start("Keys=1\r\nOpacity=90\r\nHotKey=Ctrl+Shift+F5\r\n", Show::No);
    EXPECT_NEAR(frmMain->windowOpacity(), 0.9, 0.01) << "before the first showing";
    EXPECT_NEAR(frmTape->windowOpacity(), 0.9, 0.01);
    EXPECT_TRUE(action("actOpacity90")->isChecked());
    ASSERT_NE(DesktopKey::last, nullptr);
    EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::SHIFT | Qt::Key_F5);
    // Passed over without a box, but logged.
    static QStringList logged;
    // A Qt message handler is a plain function pointer and its lambda can capture nothing, hence
    // the static list. It outlives the test, so it is emptied for a repeated run in the same
    // process.
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            // Keeps Quillon's own categories and drops the rest, Qt's messages included. The
            // category can be null, so it is tested first.
            if (context.category && QByteArray(context.category).startsWith("quillon."))
                logged << QString::fromLatin1(context.category) + ": " + message;
        });
    QLoggingCategory::setFilterRules(QStringLiteral("quillon.*=true"));
    // Three kinds of bad input: values that read but are not allowed (20 is below 50, Q has no
    // modifier), values that do not read at all, and no lines. Each must end in full opacity and
    // no held key.
    for (const char* options :
         {"Opacity=20\r\nHotKey=Q\r\n", "Opacity=x\r\nHotKey=Ctrl+\r\n", ""}) {
        SCOPED_TRACE(options);
        start(options, Show::No);
        EXPECT_DOUBLE_EQ(frmMain->windowOpacity(), 1.0);
        EXPECT_TRUE(action("actOpacity100")->isChecked());
        EXPECT_EQ(DesktopKey::last->held(), std::nullopt);
    }
    // The rules and the handler are global to the process and would otherwise affect the tests
    // that follow.
    QLoggingCategory::setFilterRules({});
    qInstallMessageHandler(before);
    EXPECT_TRUE(boxes.boxes().empty()) << "start-up says nothing of these lines";
    // Each text is looked for anywhere within a logged line. Its category shows which part passed
    // the value over: the number out of range, the text that is no number, and the text that is no
    // key.
    for (const char* said : {"quillon.window: Opacity 20", "quillon.files: options.txt: Opacity",
                             "quillon.keys: HotKey Ctrl+ is no key"})
        EXPECT_FALSE(logged.filter(QString::fromLatin1(said)).isEmpty())
            << said << " in " << logged.join(QLatin1Char('\n')).toStdString();
}

QLineEdit* keyField(QDialog* dialog) {
    return dialog->findChild<QLineEdit*>("edHotKey");
}
QString noteOf(QDialog* dialog) {
    auto* note = dialog->findChild<QLabel*>("lblHotKeyNote");
    // A missing or hidden label gives an empty string as well, so comparing with "" means that the
    // user sees no note. Tests that need to tell these cases apart look at the label itself.
    return note && note->isVisible() ? note->text() : QString();
}

TEST_F(Companion, TheDialogTakesTheKeyByRealKeysAndStoresIt) {
    start(kOptions);
    const bool open = whileKeyDialogOpen(
        [this] { openDialogByKeys(); },
        [](QDialog* dialog) {
            QLineEdit* field = keyField(dialog);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), field) << "the field has the focus first";
            EXPECT_EQ(field->accessibleName(), "Show/hide key");
            ASSERT_TRUE(pressKey(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier));
            EXPECT_EQ(field->text(), "Ctrl+Alt+W");
            // A second key replaces the first: the field holds one.
            ASSERT_TRUE(pressKey(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier));
            EXPECT_EQ(field->text(), "Ctrl+Alt+Q");
            // Tab leaves the field for the buttons; Enter is OK wherever the focus is.
            ASSERT_TRUE(pressKey(Qt::Key_Tab));
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "btnNoKey");
            ASSERT_TRUE(pressKey(Qt::Key_Tab));
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "btnOK");
            ASSERT_TRUE(pressKey(Qt::Key_Return));
        });
    EXPECT_FALSE(open) << "OK did not close the dialog";
    // The key is stored in its portable text as a new last line, and the other lines stay as they
    // were.
    EXPECT_EQ(lines(dir.read("options.txt")),
              lines(std::string(kOptions) + "HotKey=Ctrl+Alt+Q\r\n"));
    EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::ALT | Qt::Key_Q);

    // "No key", reached by Tab and pressed by Space, turns it off: the line goes.
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) {
                           // The dialog opens with the key stored a moment ago.
                           EXPECT_EQ(keyField(dialog)->text(), "Ctrl+Alt+Q");
                           ASSERT_TRUE(pressKey(Qt::Key_Tab));
                           ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(),
                                     "btnNoKey");
                           ASSERT_TRUE(pressKey(Qt::Key_Space));
                       });
    EXPECT_EQ(lines(dir.read("options.txt")), lines(kOptions));
    EXPECT_EQ(DesktopKey::last->held(), std::nullopt);

    // Escape in the field cancels.
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog*) {
                           // Ctrl+F8 is a key the field accepts, so Escape has a real change to
                           // throw away.
                           ASSERT_TRUE(pressKey(Qt::Key_F8, Qt::ControlModifier));
                           ASSERT_TRUE(pressKey(Qt::Key_Escape));
                       });
    EXPECT_EQ(lines(dir.read("options.txt")), lines(kOptions));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, TheFieldKeepsTheKeyUntilAWholeKeyIsPressedAndOnlyNoKeyClearsIt) {
    const char* const stored = "Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n";
    start(stored);
    // Modifiers pressed and released alone, the dialog's own Alt letters, and keys the
    // field refuses: then OK. The field still shows the stored key, and nothing is
    // written: the options file is gone, so a write would fail with a box.
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [this](QDialog* dialog) {
                           QLineEdit* field = keyField(dialog);
                           // A press of Ctrl alone must not empty the field or leave half a key in
                           // it, although a user holds it down on the way to every Ctrl
                           // combination.
                           for (Qt::Key modifier : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt}) {
                               ASSERT_TRUE(pressKey(modifier));
                               EXPECT_EQ(field->text(), "Ctrl+Alt+Q");
                           }
                           // Alt+K is the label's letter: the field keeps the focus and its key.
                           ASSERT_TRUE(pressKey(Qt::Key_K, Qt::AltModifier));
                           EXPECT_EQ(QApplication::focusWidget(), field);
                           EXPECT_EQ(field->text(), "Ctrl+Alt+Q");
                           ASSERT_TRUE(pressKey(Qt::Key_Q));
                           EXPECT_EQ(field->text(), "Ctrl+Alt+Q");
                           EXPECT_TRUE(noteOf(dialog).startsWith("Q cannot be the show/hide key"))
                               << noteOf(dialog).toStdString();
                           dir.remove("options.txt");
                           ASSERT_TRUE(pressKey(Qt::Key_Return));
                       });
    EXPECT_TRUE(boxes.boxes().empty()) << "OK with the stored key wrote the file";
    EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::ALT | Qt::Key_Q);

    // Alt+N is "No key", pressed as a button, never the key recorded.
    dir.write("options.txt", stored);
    const bool open =
        whileKeyDialogOpen([this] { openDialogByKeys(); },
                           [](QDialog*) { ASSERT_TRUE(pressKey(Qt::Key_N, Qt::AltModifier)); });
    EXPECT_FALSE(open) << "Alt+N did not press \"No key\"";
    // Clearing the key removes its whole line and leaves the Keys line alone.
    EXPECT_EQ(dir.read("options.txt"), "Keys=1\r\n");
    EXPECT_EQ(DesktopKey::last->held(), std::nullopt);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, KeypadKeysAreRecordedStoredAndHeldAsTheKeypads) {
    const std::pair<Qt::KeyboardModifiers, Qt::Key> keys[] = {
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_Plus},
        {Qt::ControlModifier, Qt::Key_Asterisk},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_1},
    };
    // Goes with keys above index by index: texts[1] is the text expected for keys[1].
    const char* const texts[] = {"Ctrl+Alt+Num++", "Ctrl+Num+*", "Ctrl+Alt+Num+1"};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(texts[i]);
        // Each round starts from a different stored key, so OK has a change to write and the old
        // line must be replaced.
        start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
        whileKeyDialogOpen([this] { openDialogByKeys(); },
                           [&](QDialog* dialog) {
                               ASSERT_TRUE(
                                   pressKey(keys[i].second, keys[i].first | Qt::KeypadModifier));
                               EXPECT_EQ(keyField(dialog)->text(), texts[i]);
                               ASSERT_TRUE(pressKey(Qt::Key_Return));
                           });
        EXPECT_EQ(dir.read("options.txt"), "Keys=1\r\nHotKey=" + std::string(texts[i]) + "\r\n");
        EXPECT_EQ(DesktopKey::last->held(),
                  QKeyCombination(keys[i].first | Qt::KeypadModifier, keys[i].second));
        // Read back so at the next start.
        start(nullptr, Show::No);
        // This start was given no options text, so the key comes from the file the dialog wrote.
        // If the keypad were lost in the text, Ctrl+Num+* would come back as Ctrl+*.
        EXPECT_EQ(DesktopKey::last->held(),
                  QKeyCombination(keys[i].first | Qt::KeypadModifier, keys[i].second));
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, RefusedKeysAreNamedAndNothingIsStored) {
    start("Keys=1\r\nHotKey=Ctrl+Alt+W\r\n");
    // Set after start(), so the stored Ctrl+Alt+W was taken without trouble and Ctrl+Alt+E alone
    // is refused.
    DesktopKey::heldElsewhere = {(Qt::CTRL | Qt::ALT | Qt::Key_E).toCombined()};
    // Refused as they are pressed: the field keeps the key and the note says why.
    struct Case {
        QKeyCombination key;
        const char* note;
    };
    // The notes are compared by their beginnings. The plain 7 shows which rule speaks first: it
    // has no modifier and would fail the general rule too, but the note names it as Quillon's own
    // key. Shift+Q is no key of Quillon's and gets the general refusal.
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_C, "Ctrl+C is Quillon's own key: it copies the display."},
        {Qt::ALT | Qt::Key_W, "Alt+W is Quillon's own key: it chooses the weapons list."},
        {QKeyCombination(Qt::Key_F1), "F1 is Quillon's own key: it opens the options."},
        {Qt::SHIFT | Qt::Key_F10, "Shift+F10 is Quillon's own key: it opens the display's menu."},
        {QKeyCombination(Qt::Key_Menu), "Menu is Quillon's own key: it opens the display's menu."},
        {Qt::CTRL | Qt::Key_S, "Ctrl+S is Quillon's own key: it saves the price tape."},
        {Qt::CTRL | Qt::Key_V, "Ctrl+V is Quillon's own key: it pastes"},
        {QKeyCombination(Qt::Key_7), "7 is Quillon's own key: it types 7 in the calculator."},
        // A shortcut of the window's entries: named by the entry.
        {Qt::CTRL | Qt::Key_E, "Ctrl+E is Quillon's own key: it is \"Edit list…\"."},
        {Qt::SHIFT | Qt::Key_Q, "Shift+Q cannot be the show/hide key: every program would lose "
                                "it. Choose a key with Ctrl, Alt or Meta, or a function key."},
    };
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [&](QDialog* dialog) {
                           for (const Case& c : cases) {
                               SCOPED_TRACE(c.note);
                               ASSERT_TRUE(pressKey(c.key.key(), c.key.keyboardModifiers()));
                               // The refused key must not replace the stored one, not even in the
                               // display of the field.
                               EXPECT_EQ(keyField(dialog)->text(), "Ctrl+Alt+W");
                               EXPECT_TRUE(noteOf(dialog).startsWith(c.note))
                                   << noteOf(dialog).toStdString();
                           }
                           // A key of no refusal clears the note.
                           ASSERT_TRUE(pressKey(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier));
                           EXPECT_EQ(noteOf(dialog), "");
                           ASSERT_TRUE(pressKey(Qt::Key_Escape));
                       });
    // Refused at OK: the desktop's answer, in a box; the dialog stays open.
    bool stayed = false;
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [&](QDialog* dialog) {
                           // The field takes this key, as its form is fine and Quillon does not
                           // use it. That another program holds it comes out when OK tries to hold
                           // it.
                           ASSERT_TRUE(pressKey(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier));
                           ASSERT_TRUE(pressKey(Qt::Key_Return));
                           // Read here, before whileKeyDialogOpen closes a dialog that is still
                           // open.
                           stayed = dialog->isVisible();
                       });
    EXPECT_TRUE(stayed) << "a refusal closed the dialog";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().back().text,
              "Ctrl+Alt+E is held by another program: choose another key.");
    // A key the desktop refuses must not reach the file, or the next start would ask for it again
    // in place of the working one.
    EXPECT_EQ(dir.read("options.txt"), "Keys=1\r\nHotKey=Ctrl+Alt+W\r\n");
    EXPECT_EQ(DesktopKey::last->held(), Qt::CTRL | Qt::ALT | Qt::Key_W) << "the old key stays";

    // A stored key of Quillon's own is not held at start, and the dialog says why.
    start("Keys=1\r\nHotKey=Ctrl+C\r\n");
    // DesktopKey itself would accept Ctrl+C, which has a modifier and is not held elsewhere. That
    // nothing is held shows that start-up checks Quillon's own keys before it asks the desktop.
    EXPECT_EQ(DesktopKey::last->held(), std::nullopt);
    whileKeyDialogOpen(
        [this] { openDialogByKeys(); },
        [](QDialog* dialog) { EXPECT_EQ(noteOf(dialog), ownKeyRefusal(Qt::CTRL | Qt::Key_C)); });
}

TEST_F(Companion, HeldByAnotherProgramIsAskedAfreshAtEveryOpeningAndEveryOK) {
    const QKeyCombination key = Qt::CTRL | Qt::ALT | Qt::Key_Q;
    DesktopKey::heldElsewhere = {key.toCombined()};
    start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
    ASSERT_EQ(DesktopKey::last->held(), std::nullopt);
    // The other program quits: the next opening takes the key and says nothing of it.
    DesktopKey::heldElsewhere.clear();
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) { EXPECT_EQ(noteOf(dialog), ""); });
    // The body pressed nothing and the helper cancelled the dialog, so the key was taken by the
    // opening and not by OK.
    EXPECT_EQ(DesktopKey::last->held(), key);

    // Held elsewhere when the dialog opens, let go while it is open: OK takes it.
    start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n", Show::Active);
    DesktopKey::heldElsewhere = {key.toCombined()};
    // The start above took the key, so it is let go by hand to stand for a key lost while the
    // program runs.
    DesktopKey::last->hold(std::nullopt);
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) {
                           EXPECT_EQ(noteOf(dialog),
                                     keyHeldMessage(Qt::CTRL | Qt::ALT | Qt::Key_Q));
                           DesktopKey::heldElsewhere.clear();
                           // The text in the field equals the stored one, but OK must still try to
                           // hold the key. Skipping it as unchanged would leave the user without a
                           // key.
                           ASSERT_TRUE(pressKey(Qt::Key_Return));
                       });
    EXPECT_EQ(DesktopKey::last->held(), key);
    EXPECT_EQ(dir.read("options.txt"), "Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, AStoredKeyTakenMeanwhileIsNotHeldAndTheDialogSaysWhy) {
    DesktopKey::heldElsewhere = {(Qt::CTRL | Qt::ALT | Qt::Key_Q).toCombined()};
    start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
    EXPECT_TRUE(boxes.boxes().empty()) << "start-up shows no box for it";
    EXPECT_EQ(DesktopKey::last->held(), std::nullopt);
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) {
                           // Looks at the label directly, because noteOf would not tell a hidden
                           // note from an empty one.
                           auto* note = dialog->findChild<QLabel*>("lblHotKeyNote");
                           ASSERT_NE(note, nullptr);
                           EXPECT_TRUE(note->isVisible());
                           EXPECT_EQ(note->text().toStdString(),
                                     "Ctrl+Alt+Q is held by another program: choose another key.");
                       });
    // A key that cannot be held now stays in the file, so a later start or opening of the dialog
    // can try it again.
    EXPECT_EQ(dir.read("options.txt"), "Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n") << "kept for later";
}

TEST_F(Companion, WhereTheDesktopOffersNoKeyTheDialogSaysSoAndStoresNothing) {
    // Set before start(), so that the new DesktopKey gives this answer from the beginning.
    DesktopKey::unavailableText = "This Wayland desktop offers no global shortcuts portal.";
    start(kOptions);
    whileKeyDialogOpen([this] { openDialogByKeys(); },
                       [](QDialog* dialog) {
                           auto* note = dialog->findChild<QLabel*>("lblHotKeyNote");
                           ASSERT_NE(note, nullptr);
                           EXPECT_TRUE(note->isVisible());
                           EXPECT_EQ(note->text(), DesktopKey::unavailableText);
                           EXPECT_FALSE(keyField(dialog)->isEnabled());
                           // The field is disabled, so this press must change nothing, and the OK
                           // that follows must find nothing to store.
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
    // What the key does depends on which window has the keyboard, so the main window is made
    // active before the first press.
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    DesktopKey::last->press();
    ASSERT_TRUE(QTest::qWaitFor([] { return !frmMain->isVisible(); })) << "active: put away";
    EXPECT_FALSE(frmTape->isVisible());
    // DesktopKey still remembers the main window as the last with the keyboard; because it is
    // hidden, this press brings it back.
    DesktopKey::last->press();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain)) << "put away: shown and active";
    EXPECT_TRUE(frmTape->isVisible());

    // "-" asks for a minimise that nothing carries out here, as without a window
    // manager: the window stays on screen with the keys, and the first press puts it
    // away.
    QTest::mouseClick(mainControl("btnMinimize"), Qt::LeftButton);
    ASSERT_TRUE(frmMain->isVisible());
    DesktopKey::last->press();
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmMain->isVisible(); }))
        << "the first press after \"-\" left the window on screen";
    DesktopKey::last->press();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frmMain));
    EXPECT_FALSE(frmMain->isMinimized());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, WithADialogOpenTheKeyPutsTheWholeProgramAwayAndBringsItBackWithTheDialogOnTop) {
    start("Keys=1\r\nHotKey=Ctrl+Alt+Q\r\n");
    // The options, opened by F1, have the keyboard.
    bool stillOpen = false;
    // Works like whileKeyDialogOpen: F1 below does not return while the options are open, so the
    // presses are made from a timer inside the dialog's event loop.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "frmSetup" ||
            QGuiApplication::focusWindow() != dialog->windowHandle())
            return;
        // The waits below run the event loop, where another tick would start the whole sequence
        // again.
        poll.stop();
        DesktopKey::last->press();
        EXPECT_TRUE(QTest::qWaitFor([] { return !frmMain->isVisible(); }))
            << "the main window stayed";
        EXPECT_EQ(DesktopKey::putAwayOverCount, 1) << "the dialog was not put away";
        EXPECT_TRUE(dialog->isMinimized());
        // A minimised window still counts as visible in Qt, so this tells putting away from
        // closing.
        EXPECT_TRUE(dialog->isVisible()) << "the dialog was closed";
        DesktopKey::last->press();
        EXPECT_TRUE(QTest::qWaitFor([] { return frmMain->isVisible(); }));
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the dialog is not on top, active";
        EXPECT_FALSE(dialog->isMinimized());
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        stillOpen = dialog->isVisible();
        // Ends the dialog's event loop so that the F1 press below can return.
        static_cast<QDialog*>(dialog)->reject();
    });
    poll.start();
    ASSERT_TRUE(pressKey(Qt::Key_F1));
    // Starts as false and is set at the end of the handler, so it also proves that the handler
    // ran.
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Companion, TheTapeNeverTakesTheKeysAndItsLineIsCopiedByThePointer) {
    start("Keys=1\r\n");
    frmTape->setWanted(true);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    // A priced item makes a line: the list opened and an item clicked.
    auto* items = mainControl<QComboBox>("cbItems");
    QTest::mouseClick(items, Qt::LeftButton);
    ASSERT_TRUE(items->view()->isVisible());
    // For one double-click interval after it opens, a combo box ignores the mouse release in its
    // list, so that the opening click does not also choose an item. The extra 50 ms are a margin.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // Row 0 is the list's heading and has no price, so row 1 is the first that can make a line.
    const QPoint at = items->view()->visualRect(items->model()->index(1, 0)).center();
    // The list chooses its current row on release, and moving the pointer there is what makes the
    // row current.
    QTest::mouseMove(items->view()->viewport(), at);
    QTest::mouseClick(items->view()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([] { return frmTape->lstTape->model()->rowCount() > 0; }));
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    // Puts the display back to 0, so that the 7 typed below stands there alone and not behind the
    // item's price.
    ASSERT_TRUE(pressKey(Qt::Key_Backspace));
    QListView* list = frmTape->lstTape;
    const QRect line = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_EQ(list->currentIndex().row(), 0) << "the line was not chosen";
    QTest::mouseClick(frmTape->findChild<QWidget*>("btnTapeCopy"), Qt::LeftButton);
    // Asked for the keys, the tape declines them: they stay with the calculator.
    frmTape->activateWindow();
    // Gives the window system time to answer the request; a check made at once could pass before
    // the activation had taken effect.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activeWindow(), frmMain);
    // Sent to whichever window has the focus, so the display shows 7 only if that is the main
    // window.
    ASSERT_TRUE(typeKeys("7"));
    EXPECT_EQ(frmMain->calculator().display(), std::string("7"));
    // The chosen line, by its right-click entry.
    ASSERT_NE(frmTape->actTapeCopyLine, nullptr);
    EXPECT_TRUE(list->actions().contains(frmTape->actTapeCopyLine));
    frmTape->actTapeCopyLine->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), list->currentIndex().data().toString());
    // Two empty strings would satisfy the comparison above, so the text is checked as well.
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
