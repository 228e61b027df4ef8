// The options dialog end to end against real options files: what a showing loads, what
// OK applies and writes (and where it stops), Cancel, the defaults, and the memory of
// page and place.
#include "platform/window.h"
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/numedit.h"
#include "ui/setup.h"
#include "ui/startup.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace quillon;
using quillon::test::focusedControl;
using quillon::test::local;
using quillon::test::ModalCloser;
using quillon::test::pressKey;
using quillon::test::WorkDir;

namespace {

// Exercises the options dialog through mouse clicks and key presses, then compares what it showed,
// what options.txt holds and what changed in the main window. The fixture starts both forms over a
// work folder, and the cases hand a lambda to whileOptionsOpen, which runs it during one showing
// of the dialog. Its result tells whether the dialog was still open once the lambda was done, so
// false after clickOk means OK went through. Texts and states seen inside are copied to locals and
// compared afterwards. Message boxes are collected on the side by a ModalCloser, whose list tells
// a quiet run from a reported error.
const char* const kFields[] = {"edArmourHQ",  "edArmourMQ",  "edArmourLQ",
                               "edShieldsHQ", "edShieldsMQ", "edShieldsLQ",
                               "edWeaponsHQ", "edWeaponsMQ", "edWeaponsLQ"};

const char* const kStored = "DefaultQuality=2\r\nHints=1\r\nOntop=0\r\nKeys=0\r\nReverseList=0\r\n"
                            "ARHQ=21\r\nARMQ=-5\r\nARLQ=0\r\nSHHQ=1000\r\nSHMQ=9\r\nSHLQ=4\r\n"
                            "WPHQ=15\r\nWPMQ=11\r\nWPLQ=$10\r\n";
// The same without its last option, which an OK then appends: the file changes only
// when OK ran.
const std::string kLacking = std::string(kStored).substr(0, std::string(kStored).find("WPLQ"));

// The fixture for the dialog cases. It adds short ways to reach the dialog's controls by object
// name to the start and stop of the forms that it inherits.
class Setup : public test::Forms {
protected:
    // Hides the inherited start, so that a case always gets visible windows, which the clicks, key
    // presses and focus checks need. Null is for cases that write options.txt themselves; an empty
    // string stands for a file without any keys.
    void start(const char* options) { Forms::start(options, Show::Yes); }

    // Gives null until the dialog has been shown for the first time, since its controls do not
    // exist before that. The helpers below dereference the result at once, so call them from
    // inside a showing or after one.
    template <class T = QWidget> T* control(const char* name) const {
        return setupControl<T>(name);
    }
    // The raw text of the field, not a parsed number, so that refused input such as "1.5" can be
    // compared as typed.
    QString field(const char* name) const { return control<TNumEdit>(name)->text(); }
    // Follows the order of kFields: armour, shields, weapons, and within each high, medium, low
    // quality. The expected lists in the cases depend on that order.
    QStringList fields() const {
        QStringList texts;
        for (const char* f : kFields)
            texts << field(f);
        return texts;
    }
    bool checked(const char* name) const { return control<QCheckBox>(name)->isChecked(); }

    // Sends a real click, so the dialog's own handler runs with its checks, its message boxes and
    // its save. The controls can be read after it whether or not the dialog closed.
    void clickOk() { QTest::mouseClick(control("btnOk"), Qt::LeftButton); }
    // Opens a page as the user does, by a click on its tab.
    void clickPage(int index) {
        // The tab rectangles are in the tab bar's own coordinates, so the click has to go to the
        // bar and not to the tab widget around it.
        auto* tabs = control<QTabWidget>("PageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // The controls the focus visits from where it is, one key press each, until it is
    // back (or after 40 presses).
    QStringList walk(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QStringList seen;
        const QWidget* start = focusedControl();
        // A key press that fails ends the walk early, which leaves a short list for the caller to
        // trip over. Forty is well above the longest cycle, the 13 stops of the Ingots page, so
        // the limit matters just when the focus never comes back.
        for (int i = 0; i < 40 && pressKey(key, modifiers); ++i) {
            QWidget* now = focusedControl();
            // The control is recorded before the test for the start, so a full round ends with the
            // name it set out from: from OK the list runs "btnCancel ... btnOk". A lost focus
            // leaves a visible "(none)" instead of a gap.
            seen << (now ? now->objectName() : QStringLiteral("(none)"));
            if (now == start)
                break;
        }
        return seen;
    }

    // Lives as long as the test and keeps adding to one list over all showings. Cases that loop
    // therefore note the size before a showing and expect it to grow by one.
    ModalCloser boxes;
};

// Two showings are needed: the first proves the load and discards edits, the second proves that
// the edits did not survive in the controls, which stay alive between showings.
TEST_F(Setup, EveryShowingLoadsTheControlsFromTheFile) {
    start(kStored);
    QStringList shown;
    whileOptionsOpen([&] {
        shown = fields();
        EXPECT_TRUE(control<QRadioButton>("Low")->isChecked());
        EXPECT_TRUE(checked("cbHints"));
        EXPECT_FALSE(checked("cbOnTop"));
        EXPECT_FALSE(checked("cbKeyIn"));
        EXPECT_FALSE(checked("cbDifficultFirst"));
        // Edits, then Cancel.
        control<TNumEdit>("edArmourHQ")->setText("99");
        // The stored Ontop is 0, so this tick would be visible in the second showing if the
        // controls were not loaded again.
        control<QCheckBox>("cbOnTop")->setChecked(true);
        QTest::mouseClick(control("btnCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(shown, QStringList({"21", "-5", "0", "1000", "9", "4", "15", "11", "16"}));
    EXPECT_EQ(dir.read("options.txt"), kStored) << "Cancel writes nothing";

    // Nothing is clicked this time; whileOptionsOpen ends a showing that its lambda leaves open.
    whileOptionsOpen([&] {
        shown = fields();
        EXPECT_FALSE(checked("cbOnTop"));
    });
    EXPECT_EQ(shown.first(), "21") << "the next showing reloads what Cancel discarded";
    EXPECT_TRUE(boxes.boxes().empty());
}

#ifdef __linux__
// Counts the times a file is opened, as the kernel reports them.
class OpenCount {
public:
    // Non-blocking, so that take() gets an error from an empty queue instead of waiting for the
    // next event. The watched file must exist already, or adding the watch fails and the
    // expectation reports it.
    explicit OpenCount(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK)) {
        // Closes are watched too, so that two openings in a row never merge into one event.
        EXPECT_GE(inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE), 0);
    }
    // Closing the descriptor also drops the watch.
    ~OpenCount() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    // The openings since the last call.
    int take() {
        int opens = 0;
        // The events are read in place through a cast, so the buffer needs the alignment of the
        // event structure. It has room for many events, and the kernel hands over whole ones.
        alignas(inotify_event) char buffer[4096];
        // Goes on until the queue is drained, which a non-blocking read signals with -1. Anything
        // left behind would be counted by the next call.
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Close events are in the stream too and add nothing to the count.
                opens += (event->mask & IN_OPEN) ? 1 : 0;
                // Events vary in length: len bytes of name follow the fixed part, so a step of
                // sizeof alone could land inside a name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int fd_;
};

// Counts the reads in three separate stretches. take() empties the queue each time, so an extra
// read is pinned on start-up or on the showing that made it.
TEST_F(Setup, StartupAndEachShowingReadTheOptionsFileOnce) {
    dir.write("options.txt", kStored);
    // Set up after the write, because writing the file opens it as well and would be counted as a
    // read by start-up.
    OpenCount opens(dir.path("options.txt"));
    start(nullptr);
    EXPECT_EQ(opens.take(), 1) << "start-up";
    // The second showing matters as much as the first: by then the dialog exists, and it must
    // still read the file again, once.
    for (int showing = 1; showing <= 2; ++showing) {
        whileOptionsOpen([] {});
        EXPECT_EQ(opens.take(), 1) << "showing " << showing;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}
#endif

TEST_F(Setup, WithoutOptionsFileTheDialogOpensWithItsDefaults) {
    start("");
    dir.remove("options.txt");
    bool stillOpen = whileOptionsOpen([&] {
        EXPECT_EQ(fields(), QStringList({"18", "14", "10", "10", "8", "5", "14", "10", "6"}));
        EXPECT_TRUE(checked("cbOnTop"));
        EXPECT_FALSE(checked("cbHints"));
        EXPECT_TRUE(checked("cbKeyIn"));
        EXPECT_TRUE(checked("cbDifficultFirst"));
        EXPECT_TRUE(control<QRadioButton>("Medium")->isChecked());
        frmMain->pressQuality(0);
        clickOk();
    });
    EXPECT_TRUE(stillOpen) << "OK fails at its save";
    ASSERT_EQ(boxes.boxes().size(), 2u);
    const std::string missing = "Cannot open file " + local("options.txt") + ".";
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(), missing);
    EXPECT_EQ(boxes.boxes()[1].text.toStdString(), missing);
    EXPECT_EQ(boxes.boxes()[1].parent, frmSetup) << "the box opens above the dialog";
    // Nothing is applied when nothing could be written.
    EXPECT_EQ(test::qualityDown(), "btnHQ");
    EXPECT_FALSE(staysOnTop(frmMain));
    EXPECT_FALSE(dir.exists("options.txt"));
}

TEST_F(Setup, OkAppliesToTheMainWindowAndWritesEveryOptionInOrder) {
    start("; my notes\r\n");
    bool stillOpen = whileOptionsOpen([&] {
        control<TNumEdit>("edWeaponsLQ")->setText("-7");
        control<QRadioButton>("High")->setChecked(true);
        control<QCheckBox>("cbHints")->setChecked(true);
        control<QCheckBox>("cbOnTop")->setChecked(false);
        clickOk();
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(boxes.boxes().empty());
    // An empty file shows zeros; the ingot values go back as shown, the notes stay first.
    EXPECT_EQ(dir.read("options.txt"),
              "; my notes\r\nDefaultQuality=0\r\nHints=1\r\nOntop=0\r\nKeys=0\r\nReverseList=0\r\n"
              "ARHQ=0\r\nARMQ=0\r\nARLQ=0\r\nSHHQ=0\r\nSHMQ=0\r\nSHLQ=0\r\nWPHQ=0\r\nWPMQ=0\r\n"
              "WPLQ=-7\r\n");
    EXPECT_EQ(test::qualityDown(), "btnHQ");
    EXPECT_TRUE(hintsShown(frmMain));
    EXPECT_FALSE(staysOnTop(frmMain));
    EXPECT_FALSE(frmMain->keysEnabled);
    EXPECT_FALSE(frmMain->difficultFirst);
}

// Two copies of the program in one folder: another copy's save while this dialog is
// open stays, unless this one changes the same option; what this one changes is
// written, and every preference still applies to this window.
TEST_F(Setup, OkWritesOnlyWhatWasChangedOverAnotherCopysSave) {
    start(kStored);
    const auto otherCopySaves = [&](const std::string& from, const std::string& to) {
        std::string text = dir.read("options.txt");
        text.replace(text.find(from), from.size(), to);
        dir.write("options.txt", text);
    };
    frmMain->pressQuality(1);
    // Nothing changed here: the other copy's 25 stays.
    bool stillOpen = whileOptionsOpen([&] {
        otherCopySaves("ARHQ=21", "ARHQ=25");
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    });
    EXPECT_FALSE(stillOpen);
    std::string expected = kStored;
    expected.replace(expected.find("ARHQ=21"), 7, "ARHQ=25");
    EXPECT_EQ(dir.read("options.txt"), expected);
    EXPECT_EQ(test::qualityDown(), "btnLQ") << "the preferences still apply to this window";
    EXPECT_TRUE(hintsShown(frmMain));

    // A change here is written; the other copy's changes to other options stay.
    stillOpen = whileOptionsOpen([&] {
        otherCopySaves("SHHQ=1000", "SHHQ=12");
        otherCopySaves("Keys=0", "Keys=1");
        clickPage(0);
        QTest::mouseClick(control("edArmourHQ"), Qt::LeftButton);
        ASSERT_TRUE(pressKey(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(test::typeKeys("30"));
        clickPage(1);
        QTest::mouseClick(control("cbHints"), Qt::LeftButton);
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    });
    EXPECT_FALSE(stillOpen);
    expected.replace(expected.find("ARHQ=25"), 7, "ARHQ=30");
    expected.replace(expected.find("SHHQ=1000"), 9, "SHHQ=12");
    expected.replace(expected.find("Keys=0"), 6, "Keys=1");
    expected.replace(expected.find("Hints=1"), 7, "Hints=0");
    EXPECT_EQ(dir.read("options.txt"), expected);
    EXPECT_FALSE(hintsShown(frmMain));
    EXPECT_FALSE(frmMain->keysEnabled) << "this dialog showed keys off and applies that";
    EXPECT_TRUE(boxes.boxes().empty());
}

// A text put into the low-quality armour field and the message that OK must answer with.
struct BadFieldRow {
    const char* text;
    const char* message;
};

// OK reads every field before it applies or writes anything: a refused one is shown with
// the focus on it, on its page, and the file and the main window stay as they were.
TEST_F(Setup, OkRefusesAFieldThatIsNoWholeNumberAndChangesNothing) {
    const BadFieldRow rows[] = {
        {"1.5", "'1.5' is not a valid integer value."},
        {"", "'' is not a valid integer value."},
        {"-", "'-' is not a valid integer value."},
        {"1e5", "'1e5' is not a valid integer value."},
        {"12 ", "'12 ' is not a valid integer value."},
    };
    start(nullptr);
    for (const BadFieldRow& row : rows) {
        SCOPED_TRACE(row.text);
        dir.write("options.txt", kStored);
        frmMain->keysEnabled = false;
        frmMain->pressQuality(1);
        const size_t before = boxes.boxes().size();
        QString left, page, focused;
        bool stillOpen = whileOptionsOpen([&] {
            clickPage(0);
            control<TNumEdit>("edArmourHQ")->setText("20");
            control<TNumEdit>("edArmourLQ")->setText(row.text);
            // The last field typed in is another one, on a later page the OK comes from.
            QTest::mouseClick(control("edWeaponsLQ"), Qt::LeftButton);
            control<TNumEdit>("edWeaponsLQ")->selectAll();
            ASSERT_TRUE(test::typeKeys("7"));
            clickPage(1);
            QTest::mouseClick(control("cbKeyIn"), Qt::LeftButton);
            clickOk();
            left = field("edArmourLQ");
            page = control<QTabWidget>("PageControl1")->currentWidget()->objectName();
            // The dialog's own focus: the closed box may have left the application none.
            focused = frmSetup->focusWidget() ? frmSetup->focusWidget()->objectName() : QString();
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(left, row.text) << "the text stays as typed";
        EXPECT_EQ(page, "Ingots");
        EXPECT_EQ(focused, "edArmourLQ");
        ASSERT_EQ(boxes.boxes().size(), before + 1);
        EXPECT_EQ(boxes.boxes().back().text, row.message);
        EXPECT_EQ(dir.read("options.txt"), kStored) << "nothing written";
        EXPECT_FALSE(frmMain->keysEnabled) << "nothing applied";
        EXPECT_EQ(test::qualityDown(), "btnMQ");
    }

    // Put right, the same OK applies everything and writes what was changed at once;
    // the rest keeps the file's own text.
    dir.write("options.txt", kStored);
    bool stillOpen = whileOptionsOpen([&] {
        control<TNumEdit>("edArmourHQ")->setText("20");
        control<TNumEdit>("edArmourLQ")->setText("3");
        control<QCheckBox>("cbKeyIn")->setChecked(true);
        clickOk();
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(dir.read("options.txt"),
              "DefaultQuality=2\r\nHints=1\r\nOntop=0\r\nKeys=1\r\nReverseList=0\r\n"
              "ARHQ=20\r\nARMQ=-5\r\nARLQ=3\r\nSHHQ=1000\r\nSHMQ=9\r\nSHLQ=4\r\n"
              "WPHQ=15\r\nWPMQ=11\r\nWPLQ=$10\r\n");
    EXPECT_TRUE(frmMain->keysEnabled);
    EXPECT_EQ(test::qualityDown(), "btnLQ");
}

// A damaged options file and what must follow from it: the message, the field texts, the radio
// button that is checked, the state of cbKeyIn, and the file after an OK without edits.
struct BadStoredRow {
    const char* name;
    std::string stored;
    const char* message;
    QStringList shown;
    const char* quality;
    bool keys;
    std::string written;
};

// One unreadable value is reported, keeps its own control as it was, and costs nothing
// else: OK writes the control's value in its place and leaves the rest as the file held.
TEST_F(Setup, BadStoredValueIsReportedAndEveryOtherKeyStillLoads) {
    const auto replaced = [](const std::string& from, const std::string& to,
                             std::string text = kStored) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const BadStoredRow rows[] = {
        {"a value out of range",
         replaced("WPMQ=11", "WPMQ=99999999999"),
         "'99999999999' is not a valid integer value.",
         {"21", "-5", "0", "1000", "9", "4", "15", "10", "16"},
         "Low",
         false,
         replaced("WPMQ=11", "WPMQ=10")},
        {"the first of two is reported",
         "Keys=on\r\n" + replaced("ARHQ=21", "ARHQ=x"),
         "'x' is not a valid integer value.",
         {"18", "-5", "0", "1000", "9", "4", "15", "11", "16"},
         "Low",
         true,
         "Keys=1\r\n" + replaced("ARHQ=21", "ARHQ=18")},
    };
    for (const BadStoredRow& row : rows) {
        SCOPED_TRACE(row.name);
        start(row.stored.c_str());
        const size_t before = boxes.boxes().size();
        QStringList shown;
        bool lowChecked = false;
        bool keys = false;
        const bool stillOpen = whileOptionsOpen([&] {
            shown = fields();
            lowChecked = control<QRadioButton>(row.quality)->isChecked();
            keys = checked("cbKeyIn");
            EXPECT_TRUE(checked("cbHints"));
            EXPECT_FALSE(checked("cbOnTop"));
            EXPECT_FALSE(checked("cbDifficultFirst"));
            clickOk();
        });
        ASSERT_EQ(boxes.boxes().size(), before + 1);
        EXPECT_EQ(boxes.boxes().back().text, row.message);
        EXPECT_EQ(shown, row.shown);
        EXPECT_TRUE(lowChecked);
        EXPECT_EQ(keys, row.keys);
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(dir.read("options.txt"), row.written);
        destroyForms();
    }
}

// A stored quality, the radio button it selects, a piece of the file that OK writes, and the main
// window's button afterwards.
struct QualityRow {
    const char* stored;
    const char* selected; // empty: none
    const char* written;
    const char* pressed;
};

TEST_F(Setup, StoredQualityIsClampedForTheRadioGroup) {
    const QualityRow rows[] = {
        // Unchanged in the dialog, the stored text stays; the choice shown is applied.
        {"DefaultQuality=7\r\n", "Low", "DefaultQuality=7\r\n", "btnLQ"},
        {"DefaultQuality=-3\r\n", "", "DefaultQuality=-3\r\n", "btnMQ"},
        {"DefaultQuality=0\r\nHints=2\r\n", "High", "Hints=2\r\n", "btnHQ"},
    };
    start("");
    for (const QualityRow& row : rows) {
        SCOPED_TRACE(row.stored);
        dir.write("options.txt", row.stored);
        frmMain->pressQuality(1);
        QString selected;
        whileOptionsOpen([&] {
            for (const char* name : {"High", "Medium", "Low"})
                if (control<QRadioButton>(name)->isChecked())
                    selected = name;
            EXPECT_FALSE(checked("cbHints"));
            clickOk();
        });
        EXPECT_EQ(selected, row.selected);
        EXPECT_NE(dir.read("options.txt").find(row.written), std::string::npos);
        EXPECT_EQ(test::qualityDown(), row.pressed);
    }
}

// The arrows step the number the field shows, never the spin buttons' older position:
// from outside the range they move toward it only.
TEST_F(Setup, ArrowsStepTheFieldsOwnNumber) {
    start("DefaultQuality=0\r\nARHQ=150\r\nARMQ=14\r\n");
    const auto arrow = [&](const char* spin, bool up) {
        QTest::mouseClick(control(spin), Qt::LeftButton, Qt::NoModifier,
                          up ? QPoint(7, 4) : QPoint(7, 16));
    };
    QStringList seen;
    const bool stillOpen = whileOptionsOpen([&] {
        clickPage(0);
        arrow("UpDown1", true);
        seen << field("edArmourHQ");
        arrow("UpDown1", false);
        seen << field("edArmourHQ");
        arrow("UpDown1", true);
        seen << field("edArmourHQ");
        // Typed, then the Down key in the field.
        QTest::mouseClick(control("edArmourMQ"), Qt::LeftButton);
        ASSERT_EQ(focusedControl(), control("edArmourMQ"));
        ASSERT_TRUE(pressKey(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(test::typeKeys("250"));
        ASSERT_TRUE(pressKey(Qt::Key_Down));
        seen << field("edArmourMQ");
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(seen, QStringList({"150", "149", "149", "249"}));
    const std::string saved = dir.read("options.txt");
    EXPECT_NE(saved.find("ARHQ=149\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ARMQ=249\r\n"), std::string::npos) << saved;
    EXPECT_TRUE(boxes.boxes().empty());
}

// Each button is pressed in turn with the other page's state checked in between, then Cancel shows
// that the restored values had not been saved.
TEST_F(Setup, RestoreDefaultsChangesOnlyTheControls) {
    start(kStored);
    whileOptionsOpen([&] {
        QTest::mouseClick(control("btnDefaultIngots"), Qt::LeftButton);
        EXPECT_EQ(fields(), QStringList({"18", "14", "10", "10", "8", "5", "14", "10", "6"}));
        EXPECT_TRUE(checked("cbHints")) << "each page restores only its own controls";
        QTest::mouseClick(control("btnDefaultPrefs"), Qt::LeftButton);
        EXPECT_TRUE(checked("cbOnTop"));
        EXPECT_FALSE(checked("cbHints"));
        EXPECT_TRUE(checked("cbKeyIn"));
        EXPECT_TRUE(checked("cbDifficultFirst"));
        EXPECT_TRUE(control<QRadioButton>("Medium")->isChecked());
        QTest::mouseClick(control("btnCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(dir.read("options.txt"), kStored);
}

TEST_F(Setup, EnterPressesOkEscapeClosesNothingAndTheCloseBoxCancels) {
    start(kLacking.c_str());
    bool afterEscape = false;
    bool stillOpen = whileOptionsOpen([&] {
        ASSERT_TRUE(pressKey(Qt::Key_Escape));
        afterEscape = frmSetup->isVisible();
        clickPage(0);
        QTest::mouseClick(control("edArmourHQ"), Qt::LeftButton);
        ASSERT_TRUE(pressKey(Qt::Key_Return));
    });
    EXPECT_TRUE(afterEscape);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(dir.read("options.txt"), kLacking + "WPLQ=0\r\n")
        << "Enter pressed OK, which wrote the option the file lacked";

    dir.write("options.txt", kStored);
    stillOpen = whileOptionsOpen([&] {
        control<QCheckBox>("cbHints")->setChecked(false);
        frmSetup->close();
    });
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(dir.read("options.txt"), kStored);
}

// The help text is read at start-up, where an unreadable one is fatal; the dialog that
// shows it is made when the options are first opened, and shows that text even if the
// file has gone since.
TEST_F(Setup, ShowsTheHelpTextReadAtStartUp) {
    dir.write("readme.txt", "Read at start-up\r\n");
    start(kStored);
    // The top-level list includes hidden windows, so this shows that the dialog does not exist
    // yet, not merely that it is out of sight.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "frmSetup") << "the dialog was made before it was opened";
    // Removed after start-up and before the first showing: reading the file at that later point
    // would fail with a box or an empty text.
    dir.remove("readme.txt");
    QString help;
    ModalCloser boxes;
    ASSERT_TRUE(
        whileOptionsOpen([&] { help = control<QPlainTextEdit>("AutoFile1")->toPlainText(); }));
    EXPECT_EQ(help, "Read at start-up");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Setup, OpensFirstOnHelpCentredThenWhereItWasLeft) {
    start(kStored);
    QString page;
    QPoint at;
    whileOptionsOpen([&] {
        page = control<QTabWidget>("PageControl1")->currentWidget()->objectName();
        at = frmSetup->pos();
        // The page and the place are changed by the first showing and not restored, so the second
        // showing has something to remember.
        control<QTabWidget>("PageControl1")->setCurrentIndex(0);
        frmSetup->move(50, 60);
    });
    // Closing the dialog does not destroy it. The checks below read it between two showings.
    ASSERT_NE(frmSetup, nullptr);
    EXPECT_EQ(frmSetup->objectName(), "frmSetup");
    EXPECT_EQ(frmSetup->windowTitle(), "Options");
    EXPECT_EQ(frmSetup->size(), QSize(383, 374));
    EXPECT_EQ(page, "Help");
    const QRect screen = frmSetup->screen()->geometry();
    // Centred on the whole screen, with integer division. On a screen of 1024 by 768 this gives
    // (1024 - 383) / 2 = 320 and (768 - 374) / 2 = 197.
    EXPECT_EQ(at, QPoint((screen.width() - 383) / 2, (screen.height() - 374) / 2));
    whileOptionsOpen([&] {
        page = control<QTabWidget>("PageControl1")->currentWidget()->objectName();
        at = frmSetup->pos();
    });
    EXPECT_EQ(page, "Ingots");
    EXPECT_EQ(at, QPoint(50, 60));
}

TEST_F(Setup, PagesHoldTheirControlsInOrder) {
    start(kStored);
    // The controls are made at the dialog's first showing.
    EXPECT_EQ(control("btnOk"), nullptr);
    EXPECT_TRUE(whileOptionsOpen([&] {
        auto* pages = control<QTabWidget>("PageControl1");
        ASSERT_EQ(pages->count(), 4);
        const char* const captions[] = {"Ingots", "Preferences", "Help", "About"};
        // Captions and object names are the same words, which lets other cases name the current
        // page by its objectName.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pages->tabText(i), captions[i]);
            EXPECT_EQ(pages->widget(i)->objectName(), captions[i]);
        }
        EXPECT_EQ(control("edWeaponsMQ")->geometry(), QRect(166, 96, 30, 21));
        // Starts at 166 + 30 = 196 with the same top and height, so the arrows sit flush against
        // the right edge of their field. They take no focus, which keeps them out of the Tab
        // order.
        EXPECT_EQ(control("UpDown6")->geometry(), QRect(196, 96, 15, 21));
        EXPECT_EQ(control("UpDown6")->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(control("AutoFile1")->geometry(), QRect(16, 16, 325, 233));
        EXPECT_EQ(control("btnOk")->geometry(), QRect(114, 328, 75, 25));
        EXPECT_TRUE(control<QPushButton>("btnOk")->isDefault());
        // Tab runs through the ingot grid row by row.
        QWidget* w = control("edArmourHQ");
        for (const char* next : {"edArmourMQ", "edArmourLQ", "edShieldsHQ", "edShieldsMQ"}) {
            w = w->nextInFocusChain();
            // The focus chain also links widgets that Tab passes over, such as the arrows beside
            // the fields, so those are skipped before the comparison.
            while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
            EXPECT_EQ(w->objectName(), next);
        }
    }));
}

TEST_F(Setup, OkChangesStayOnTopAtOnceAndListsKeepTheirOrder) {
    start("DefaultQuality=1\r\nHints=0\r\nOntop=1\r\nKeys=1\r\nReverseList=0\r\n");
    const auto* items = frmMain->findChild<QComboBox*>(QStringLiteral("cbItems"));
    // The entry at index 1 is tracked, not index 0, because the first entry keeps its place when a
    // list is reversed. In a list of five, entries 1 to 4 swap round and index 1 ends up at 4,
    // which is count() - 1.
    const QString second = items->itemText(1);
    whileOptionsOpen([&] {
        control<QCheckBox>("cbOnTop")->setChecked(false);
        control<QCheckBox>("cbDifficultFirst")->setChecked(true);
        clickOk();
    });
    EXPECT_FALSE(staysOnTop(frmMain));
    // Changing the flags of a Qt window hides it, so it has to be shown again after the switch.
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_EQ(items->itemText(1), second) << "the list now shown keeps its order";
    // Loads a list anew, which is when the changed order takes effect.
    QTest::mouseClick(frmMain->findChild<QWidget*>(QStringLiteral("btnArmour")), Qt::LeftButton);
    EXPECT_EQ(items->itemText(items->count() - 1), second) << "the next load is reversed";
}

// The dialog is one cycle for the keyboard: OK, Cancel, the page tabs, then the controls
// of the page shown (the radio group once, at its selected item), and back to OK.
TEST_F(Setup, TabAndShiftTabCycleThroughTheWholeDialogOnEveryPage) {
    start(kStored); // "Low" quality
    struct Page {
        int index;
        QStringList controls;
    };
    // The stops on each page after the page tabs. The radio group counts once, as "Low", because
    // kStored selects it; other stored options would change this list. The About page has nothing
    // to stop at.
    const Page pages[] = {
        {0,
         {"edArmourHQ", "edArmourMQ", "edArmourLQ", "edShieldsHQ", "edShieldsMQ", "edShieldsLQ",
          "edWeaponsHQ", "edWeaponsMQ", "edWeaponsLQ", "btnDefaultIngots"}},
        {1, {"cbOnTop", "cbHints", "cbKeyIn", "cbDifficultFirst", "btnDefaultPrefs", "Low"}},
        {2, {"AutoFile1"}},
        {3, {}},
    };
    QString openedOn;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.index);
        // Written as seen from OK: the first press leads to Cancel and the last one returns to OK,
        // which is how walk() records a round.
        const QStringList cycle =
            QStringList({"btnCancel", "PageControl1"}) + page.controls + QStringList({"btnOk"});
        QStringList reversed;
        // Skips the closing OK, takes the rest backwards, and OK is added again at the end. For
        // the Help page this gives AutoFile1, PageControl1, btnCancel, btnOk.
        for (auto it = cycle.crbegin() + 1; it != cycle.crend(); ++it)
            reversed << *it;
        reversed << "btnOk";
        QStringList forward, backward, fromField;
        whileOptionsOpen([&] {
            // Taken before the page is clicked, as the click may move the focus, and kept from the
            // first showing alone.
            if (openedOn.isEmpty())
                openedOn = focusedControl() ? focusedControl()->objectName() : QString();
            clickPage(page.index);
            // Back to OK by keyboard, then once round each way.
            for (int i = 0; i < 40 && focusedControl() != control("btnOk"); ++i)
                ASSERT_TRUE(pressKey(Qt::Key_Tab));
            // Both walks start at OK: the way there is made just before, and a complete forward
            // round ends there again.
            forward = walk(Qt::Key_Tab);
            // Qt reports Tab with Shift held as the key Backtab, so both the key and the modifier
            // are given.
            backward = walk(Qt::Key_Backtab, Qt::ShiftModifier);
            // A control reached by the mouse leads back round to OK as well.
            if (!page.controls.isEmpty()) {
                QTest::mouseClick(control(page.controls.first().toLatin1()), Qt::LeftButton, {},
                                  QPoint(3, 3));
                fromField = walk(Qt::Key_Tab);
            }
        });
        EXPECT_EQ(forward.join(' ').toStdString(), cycle.join(' ').toStdString());
        EXPECT_EQ(backward.join(' ').toStdString(), reversed.join(' ').toStdString());
        if (!page.controls.isEmpty()) {
            // The list starts after the clicked control, so it is cut at btnOk. What remains is
            // the stretch over the wrap: OK, Cancel, the tabs and the clicked control, where the
            // round ends.
            EXPECT_EQ(fromField.mid(fromField.indexOf("btnOk")).join(' ').toStdString(),
                      "btnOk btnCancel PageControl1 " + page.controls.first().toStdString());
        }
    }
    EXPECT_EQ(openedOn, "btnOk") << "the dialog opens with the focus on OK";
}

// Ctrl+Tab turns to the next page and Ctrl+Shift+Tab to the previous one, wrapping
// round, wherever the focus is: on OK as the dialog opens, on Cancel, in a field, in the
// help text.
TEST_F(Setup, CtrlTabTurnsThePagesFromAnywhereInTheDialog) {
    start(kStored);
    struct Row {
        const char* focus; // a control to click first; null: OK, as the dialog opens
        int page;          // the page that control is on, opened first
        int tabs;          // then this many Tab presses (from edArmourHQ, 11 reach OK)
    };
    const Row rows[] = {{nullptr, 0, 0},     {nullptr, 0, 1},   {"edShieldsMQ", 0, 0},
                        {"AutoFile1", 2, 0}, {"cbHints", 1, 0}, {"edArmourHQ", 0, 11}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.focus ? row.focus : "btnOk") + " + " +
                     std::to_string(row.tabs) + " Tab");
        QStringList pages;
        QString focusedBefore;
        whileOptionsOpen([&] {
            auto* tabs = control<QTabWidget>("PageControl1");
            // Without a control to click, the row's page is not used: the dialog opens on the page
            // the previous row left.
            if (row.focus) {
                clickPage(row.page);
                QTest::mouseClick(control(row.focus), Qt::LeftButton, {}, QPoint(3, 3));
            }
            for (int i = 0; i < row.tabs; ++i)
                ASSERT_TRUE(pressKey(Qt::Key_Tab));
            ASSERT_NE(focusedControl(), nullptr);
            focusedBefore = focusedControl()->objectName();
            // Turns one page and records where that led. A failed assertion in here leaves just
            // this lambda, so the missing entry is caught by the check on the number of pages
            // after the showing.
            const auto turn = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
                ASSERT_TRUE(pressKey(key, modifiers));
                pages << tabs->currentWidget()->objectName();
            };
            pages << tabs->currentWidget()->objectName();
            turn(Qt::Key_Tab, Qt::ControlModifier);
            turn(Qt::Key_Tab, Qt::ControlModifier);
            turn(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            turn(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            turn(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        });
        SCOPED_TRACE("the focus was on " + focusedBefore.toStdString());
        const QStringList order = {"Ingots", "Preferences", "Help", "About"};
        ASSERT_EQ(pages.size(), 6);
        // The expected pages are counted from the page actually found first. Opened on Help, index
        // 2, the steps give Help, About, Ingots, About, Help, Preferences. The added 4 keeps the
        // index from going negative: from Ingots, step -1 gives (0 - 1 + 4) % 4 = 3, About.
        const int first = int(order.indexOf(pages[0]));
        QStringList expected;
        for (int step : {0, 1, 2, 1, 0, -1})
            expected << order[(first + step + 4) % 4];
        EXPECT_EQ(pages.join(' ').toStdString(), expected.join(' ').toStdString());
    }
}

// Enter and Space press the push button that has the focus; Enter elsewhere presses OK.
TEST_F(Setup, EnterPressesTheFocusedButtonAndOkOnlyFromOtherControls) {
    enum Outcome { Cancelled, Defaulted, Written };
    struct Row {
        const char* name;
        int page;
        int tabs; // Tab presses from OK
        Qt::Key key;
        Outcome outcome;
    };
    const Row rows[] = {
        {"Enter on Cancel", 0, 1, Qt::Key_Return, Cancelled},
        {"keypad Enter on Cancel", 0, 1, Qt::Key_Enter, Cancelled},
        {"Space on Cancel", 0, 1, Qt::Key_Space, Cancelled},
        {"Enter on the ingots' Restore Defaults", 0, 12, Qt::Key_Return, Defaulted},
        {"Space on the ingots' Restore Defaults", 0, 12, Qt::Key_Space, Defaulted},
        {"Enter on the preferences' Restore Defaults", 1, 7, Qt::Key_Return, Defaulted},
        {"Enter on OK", 0, 0, Qt::Key_Return, Written},
        {"Space on OK", 0, 0, Qt::Key_Space, Written},
        {"Enter on the page tabs", 0, 2, Qt::Key_Return, Written},
        {"Enter in a field", 0, 3, Qt::Key_Return, Written},
        {"Enter on a check box", 1, 4, Qt::Key_Return, Written},
        {"Enter on the radio group", 1, 8, Qt::Key_Return, Written},
        {"Enter in the help text", 2, 3, Qt::Key_Return, Written},
    };
    start(kLacking.c_str());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dir.write("options.txt", kLacking);
        QString focused;
        QStringList shown;
        bool checkedOnTop = false;
        bool openAfterKey = false;
        whileOptionsOpen([&] {
            clickPage(row.page);
            // Round to OK, then forward to the control under test.
            for (int i = 0; i < 40 && focusedControl() != control("btnOk"); ++i)
                ASSERT_TRUE(pressKey(Qt::Key_Tab));
            for (int i = 0; i < row.tabs; ++i)
                ASSERT_TRUE(pressKey(Qt::Key_Tab));
            focused = focusedControl()->objectName();
            ASSERT_TRUE(pressKey(row.key));
            openAfterKey = frmSetup->isVisible();
            shown = fields();
            checkedOnTop = checked("cbOnTop");
        });
        SCOPED_TRACE("the focus was on " + focused.toStdString());
        EXPECT_EQ(openAfterKey, row.outcome == Defaulted);
        EXPECT_EQ(dir.read("options.txt") != kLacking, row.outcome == Written);
        if (row.outcome == Defaulted && row.page == 0) {
            EXPECT_EQ(shown.join(' ').toStdString(), "18 14 10 10 8 5 14 10 6");
        }
        if (row.outcome == Defaulted && row.page == 1) {
            EXPECT_TRUE(checkedOnTop);
        }
    }
}

// A screen reader hears every field by its row and column headings, with its number as
// its value, and no two controls by one name.
TEST_F(Setup, ControlsAreNamedForScreenReaders) {
    start(kStored);
    // Qt's accessibility cache owns the interface, so nothing here deletes it.
    const auto accessible = [this](const char* name) {
        return QAccessible::queryAccessibleInterface(control(name));
    };
    const char* const names[] = {
        "Armour, High Quality",  "Armour, Medium Quality",  "Armour, Low Quality",
        "Shields, High Quality", "Shields, Medium Quality", "Shields, Low Quality",
        "Weapons, High Quality", "Weapons, Medium Quality", "Weapons, Low Quality"};
    QStringList fieldNames, values, pageNames, controlNames;
    QString helpName, typedValue;
    whileOptionsOpen([&] {
        for (const char* f : kFields) {
            fieldNames << accessible(f)->text(QAccessible::Name);
            values << accessible(f)->text(QAccessible::Value);
        }
        auto* pages = control<QTabWidget>("PageControl1");
        for (int i = 0; i < pages->count(); ++i)
            pageNames
                << QAccessible::queryAccessibleInterface(pages->widget(i))->text(QAccessible::Name);
        helpName = accessible("AutoFile1")->text(QAccessible::Name);
        for (QWidget* w : frmSetup->findChildren<QWidget*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            // Picks the controls a user can operate: editable texts, and whatever offers an
            // action, without the bar of page tabs. A widget may have no interface at all, so that
            // is tested first.
            if (a && (a->role() == QAccessible::EditableText ||
                      (a->actionInterface() && !a->actionInterface()->actionNames().isEmpty() &&
                       a->role() != QAccessible::PageTabList)))
                controlNames << a->text(QAccessible::Name);
        }
        // A value given through the interface lands in the field.
        accessible("edShieldsLQ")->editableTextInterface()->replaceText(0, 1, QStringLiteral("7"));
        // SHLQ is 4, a single character, so replacing the range 0 to 1 swaps the whole text for 7.
        // The values compared below were collected earlier and still have the 4.
        typedValue = field("edShieldsLQ");
    });
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(fieldNames.value(i).toStdString(), names[i]) << kFields[i];
    EXPECT_EQ(values.join(' ').toStdString(), "21 -5 0 1000 9 4 15 11 16");
    EXPECT_EQ(pageNames.join(' ').toStdString(), "Ingots Preferences Help About");
    EXPECT_EQ(helpName, "Help text");
    EXPECT_EQ(typedValue, "7");
    EXPECT_FALSE(controlNames.contains(QString())) << controlNames.join(", ").toStdString();
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(QSet<QString>(controlNames.begin(), controlNames.end()).size(), controlNames.size())
        << controlNames.join(", ").toStdString();
    // Each page has its own Restore Defaults button; the page name in the accessible name is what
    // tells them apart.
    EXPECT_TRUE(controlNames.contains("Restore Defaults, Ingots"));
    EXPECT_TRUE(controlNames.contains("Restore Defaults, Preferences"));
}

// The logo has no box of its own colour around it: its corner shows what the page beside
// it shows.
TEST_F(Setup, AboutPageLogoSitsOnThePagesOwnBackground) {
    start(kStored);
    QImage shot;
    QRect logo;
    whileOptionsOpen([&] {
        clickPage(3);
        // The grab below is of the whole dialog, so the logo's corner is converted to the dialog's
        // coordinates.
        logo = QRect(control("Image1")->mapTo(frmSetup, QPoint(0, 0)), QSize(243, 61));
        // The pixel positions below match widget coordinates at a device pixel ratio of 1; on a
        // scaled screen the grabbed image is larger.
        shot = frmSetup->grab().toImage();
    });
    ASSERT_FALSE(shot.isNull());
    // Four pixels left of the logo, on the page itself, and in the same row as the two corners
    // compared with it.
    const QColor page = shot.pixelColor(logo.left() - 4, logo.top() + 1);
    EXPECT_EQ(shot.pixelColor(logo.left() + 1, logo.top() + 1), page);
    EXPECT_EQ(shot.pixelColor(logo.right() - 1, logo.top() + 1), page);
    // And the logo was painted at all.
    int inked = 0;
    // Counts along one row about halfway down the logo's 61 pixels. Without this, a logo that was
    // never drawn would pass the corner checks.
    for (int x = logo.left(); x <= logo.right(); ++x)
        inked += shot.pixelColor(x, logo.top() + 30) != page;
    EXPECT_GT(inked, 20);
}

TEST_F(Setup, AboutPageMailLinkIsUnderlinedInTheDialogsFace) {
    start(kStored);
    QFont font;
    whileOptionsOpen([&] { font = control("URLLabel1")->font(); });
    EXPECT_EQ(font.family(), "MS Sans Serif");
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_TRUE(font.underline());
}

TEST(Startup, MissingHelpFileEndsStartupWithTheFatalBox) {
    // The folder is given no readme.txt, the file the help text comes from, so start-up fails
    // there.
    WorkDir dir({"options.txt", "armour.txt"});
    ModalCloser boxes;
    EXPECT_EQ(runForms(), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Application Error");
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.boxes()[0].text, "Error reading AutoFile1.FileName: File not found.");
    // A failed start must leave neither pointer set, since other code tests them to see whether
    // the forms exist.
    EXPECT_EQ(frmMain, nullptr);
    EXPECT_EQ(frmSetup, nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "frmMain") << "no main window is left, shown or not";
}

// Without a window manager nothing hands the keyboard back when the dialog closes; the
// main window must take it again itself, or the keys would go nowhere.
TEST_F(Setup, ClosingTheDialogGivesTheKeyboardBackToTheMainWindow) {
    // Keys=1 turns on keyboard entry in the main window, which makes the display in lblBox a
    // witness of where a key press went.
    start("Keys=1\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    // Enter on OK, then Tab to Cancel and Enter.
    for (int tabs : {0, 1}) {
        SCOPED_TRACE(tabs);
        EXPECT_FALSE(whileOptionsOpen([&] {
            for (int i = 0; i < tabs; ++i)
                ASSERT_TRUE(pressKey(Qt::Key_Tab));
            ASSERT_TRUE(pressKey(Qt::Key_Return));
        }));
        // The focus change arrives through the event loop, so it is awaited for up to two seconds
        // instead of being checked once.
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return QGuiApplication::focusWindow() == frmMain->windowHandle(); }, 2000));
        ASSERT_TRUE(pressKey(Qt::Key_7));
        // The display is not cleared between the passes, so the second 7 is added to the first.
        // The text "77" shows that the key arrived after Cancel as well as after OK.
        EXPECT_EQ(frmMain->findChild<QLabel*>(QStringLiteral("lblBox"))->text(),
                  tabs == 0 ? "7" : "77");
    }
}

} // namespace
