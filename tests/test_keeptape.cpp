// "Keep the tape" and "Save…", as the user meets them: the display's menu by right click
// and by keys, a session closed and started again, tape.txt that cannot be used, and the
// tape saved through the real save dialog. Run under a "." and a "," locale (see
// tests/CMakeLists.txt).
#include "core/tape.h"
#include "platform/separator.h"
#include "tests/support/asuser.h"
#ifndef _WIN32
#include "tests/support/faultyfs.h"
#endif
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "ui/main.h"
#include "ui/startup.h"
#include "ui/tapewindow.h"
#include "widgets/speedbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quillon;
using quillon::test::pressKey;
using quillon::test::typeKeys;

namespace {

using Lines = std::vector<std::string>;

const char* const kList = "Armour\r\nPlate gorget=10\r\nHelm=3\r\n";
const char* const kOptions = "Keys=1\r\n; a line of the user's\r\nARHQ=18\r\nARMQ=7\r\n";

// The kept file's lines without their time stamps.
Lines keptTexts(const std::string& bytes) {
    Lines texts;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        const std::string line = bytes.substr(start, end - start);
        texts.push_back(line.substr(line.find('\t') + 1));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return texts;
}

bool isStartRule(const std::string& line) {
    // "—— 2027-01-02 15:04 ——"
    const std::string dashes = "\u2014\u2014";
    return line.size() == 2 * dashes.size() + 18 && line.starts_with(dashes + " ") &&
           line.ends_with(" " + dashes) && line[dashes.size() + 5] == '-' &&
           line[dashes.size() + 11] == ' ' && line[dashes.size() + 14] == ':';
}

class KeepTape : public test::Forms {
protected:
    void SetUp() override {
        dir.write("armour.txt", kList);
        separator_ = std::string(1, systemDecimalSeparator());
#ifdef _WIN32
        documents_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        ASSERT_TRUE(QDir().mkpath(documents_));
#else
        // The player's Documents, as the desktop names them.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.path("config"))));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.path("My documents"))));
        dir.write("config/user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"" + dir.path("My documents") + "\"\n");
        configHome_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path("config")));
        documents_ = QString::fromStdString(dir.path("My documents"));
#endif
        documents_ = QDir(documents_).canonicalPath();
    }
    void TearDown() override {
#ifndef _WIN32
        if (configHome_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome_);
#endif
        Forms::TearDown();
    }
    QString canonical(const std::string& path) const {
        return QDir(QString::fromStdString(path)).canonicalPath();
    }
    void startWith(const std::string& options) {
        start(options.c_str());
        ASSERT_FALSE(HasFatalFailure());
    }

    QMenu* openMenu() {
        return openDisplayMenu();
    }
    void choose(const char* name) {
        QMenu* open = openMenu();
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(action(name)).center());
    }
    void showTape() {
        choose("actTape");
        ASSERT_TRUE(frmTape->isVisible());
        frmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    }
    void click(const char* names) {
        for (const QString& name : QString::fromLatin1(names).split(' ')) {
            QWidget* button = mainControl(name.toLatin1().constData());
            ASSERT_NE(button, nullptr) << name.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    // The user opens the item list and clicks an item.
    void pick(int row) {
        auto* items = mainControl<QComboBox>("cbItems");
        QTest::mouseClick(items, Qt::LeftButton);
        ASSERT_TRUE(items->view()->isVisible());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint at = items->view()->visualRect(items->model()->index(row, 0)).center();
        QTest::mouseMove(items->view()->viewport(), at);
        QTest::mouseClick(items->view()->viewport(), Qt::LeftButton, {}, at);
    }
    // The tape's rows as its list shows them.
    static Lines shownLines() {
        Lines shown;
        const QAbstractItemModel* model =
            frmTape->findChild<QListView*>(QStringLiteral("lstTape"))->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.push_back(model->index(row, 0).data().toString().toStdString());
        return shown;
    }
    // A session of picks and a sum: 10 ingots at 18, plus 1.5 typed, equals.
    void sellSomething() {
        click("btnHQ");
        pick(1);
        click("btnAdd btn1 btnDecimal btn5 btnEquals");
    }
    Lines soldLines() const {
        return {"Plate gorget \u00b7 HQ \u00b7 10 \u00d7 18 = 180", "180", "+ 1" + separator_ + "5",
                "= 182"};
    }

    // Runs `open`, which opens the save dialog, and types the names there as the user
    // does, one in each dialog that opens, each followed by Enter; a dialog that opens after
    // the last name is cancelled. Gives what modal boxes showed meanwhile, answering Yes to
    // a question; the folders the dialogs opened in are in dialogFolders_.
    std::vector<test::SeenBox> saveAs(const std::function<void()>& open,
                                      const std::vector<std::string>& names) {
        std::vector<test::SeenBox> seen;
        std::size_t typed = 0;
        QPointer<QFileDialog> typedInto;
        int waits = 0;
        dialogFolders_.clear();
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog && dialog == typedInto) {
                if (++waits > 400) {
                    ADD_FAILURE() << "the save dialog stayed open after Enter";
                    dialog->reject();
                }
                return;
            }
            if (dialog) {
                if (QGuiApplication::focusWindow() != modal->windowHandle())
                    return;
                typedInto = dialog;
                waits = 0;
                dialogFolders_ << QDir(dialog->directory()).canonicalPath();
                if (typed == names.size()) {
                    dialog->reject();
                    return;
                }
                const std::string name = names[typed++];
                dialogTitle_ = dialog->windowTitle();
                focusedName_ = QApplication::focusWidget()
                                   ? QApplication::focusWidget()->objectName()
                                   : QString();
                dialogFilters_ = dialog->nameFilters();
                // From the event loop, not this timer's call: Enter may open a question
                // that this timer must then answer.
                // A name of letters no key here types is pasted, as a player would.
                QTimer::singleShot(0, dialog, [dialog, name] {
                    const QString text = QString::fromStdString(name);
                    bool entered = false;
                    if (text.toLatin1() == QByteArray::fromStdString(name)) {
                        entered = typeKeys(name.c_str());
                    } else {
                        QGuiApplication::clipboard()->setText(text);
                        entered = pressKey(Qt::Key_V, Qt::ControlModifier);
                    }
                    if (!entered || !pressKey(Qt::Key_Return))
                        dialog->reject();
                });
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                test::SeenBox noted;
                noted.text = box->text();
                noted.icon = box->icon();
                seen.push_back(noted);
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->done(QDialog::Rejected);
            } else {
                modal->close();
            }
        });
        poll.start();
        open();
        poll.stop();
        EXPECT_EQ(typed, names.size()) << "fewer save dialogs opened than names given";
        return seen;
    }
    std::vector<test::SeenBox> saveAs(const std::function<void()>& open, const char* name) {
        return saveAs(open, std::vector<std::string>{name});
    }
    void clickSave() {
        QTest::mouseClick(frmTape->btnTapeSave, Qt::LeftButton);
    }

    std::string separator_;
    QString documents_;
    QByteArray configHome_;
    QStringList dialogFolders_;
    QString dialogTitle_;
    QString focusedName_;
    QStringList dialogFilters_;
};

TEST_F(KeepTape, TheEntryIsChosenByRightClickAndByKeysAndStoredAsKeepTape) {
    startWith(kOptions);
    QMenu* open = openMenu();
    expectSwitchAfter(open, "actKeepTape", "actKeepPlace", "Keep the tape");
    ASSERT_FALSE(HasFatalFailure());
    // Chosen by a click.
    QTest::mouseClick(open, Qt::LeftButton, {},
                      open->actionGeometry(action("actKeepTape")).center());
    EXPECT_TRUE(action("actKeepTape")->isChecked());
    EXPECT_EQ(dir.read("options.txt"), std::string(kOptions) + "KeepTape=1\r\n");
    EXPECT_TRUE(frmTape->keepsTape());
    EXPECT_FALSE(dir.exists("tape.txt")) << "nothing added, nothing written";
    click("btn4 btnAdd");
    EXPECT_EQ(keptTexts(dir.read("tape.txt")), (Lines{"4"}));

    // By keys: the last entry is one Up from the top; Enter chooses it.
    ASSERT_NE(openMenu(), nullptr);
    ASSERT_TRUE(pressKey(Qt::Key_Up));
    ASSERT_TRUE(pressKey(Qt::Key_Return));
    EXPECT_FALSE(action("actKeepTape")->isChecked());
    EXPECT_EQ(dir.read("options.txt"), std::string(kOptions) + "KeepTape=0\r\n");
    click("btn2 btnEquals");
    EXPECT_EQ(keptTexts(dir.read("tape.txt")), (Lines{"4"})) << "turned off, the file stays";
    EXPECT_EQ(frmMain->calculator().display(), "6") << "Enter in the menu was taken as equals";
    showTape();
    QTest::mouseClick(frmTape->btnTapeClear, Qt::LeftButton);
    EXPECT_TRUE(shownLines().empty());
    EXPECT_EQ(keptTexts(dir.read("tape.txt")), (Lines{"4"})) << "Clear while off leaves the file";
}

TEST_F(KeepTape, ASessionClosedAndStartedAgainShowsTheKeptLinesThenTheStartsRule) {
    test::ModalCloser boxes;
    startWith(std::string(kOptions) + "KeepTape=1\r\n");
    EXPECT_TRUE(action("actKeepTape")->isChecked());
    showTape();
    sellSomething();
    Lines first = shownLines();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_TRUE(isStartRule(first.front())) << first.front();
    EXPECT_EQ(Lines(first.begin() + 1, first.end()), soldLines());
    EXPECT_EQ(keptTexts(dir.read("tape.txt")), first);

    // Closed, and started again: the windows destroyed and rebuilt as start-up does.
    frmMain->close();
    startWith(std::string(kOptions) + "KeepTape=1\r\n");
    showTape();
    const Lines second = shownLines();
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(Lines(second.begin(), second.begin() + 5), first);
    EXPECT_TRUE(isStartRule(second.back())) << second.back();
    click("btn7 btnAdd");
    EXPECT_EQ(shownLines().back(), "7");
    EXPECT_EQ(keptTexts(dir.read("tape.txt")).size(), 7u);

    // Clear empties the tape and the file.
    QTest::mouseClick(frmTape->btnTapeClear, Qt::LeftButton);
    EXPECT_TRUE(shownLines().empty());
    EXPECT_EQ(dir.read("tape.txt"), "");
    EXPECT_TRUE(boxes.boxes().empty());
}

// The kept tape fails beside what the user does, so its box is a background one: it
// comes up once, not once per line, and never takes the keyboard.
TEST_F(KeepTape, AFileThatCannotBeUsedGivesOneBoxAndTheTapeGoesOnInMemory) {
    test::ModalCloser modal;
    const auto shownOnce = [](const std::string& text) {
        QTest::qWait(20);
        const std::vector<QMessageBox*> open = test::backgroundBoxes();
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open.front()->text().toStdString(), text);
        EXPECT_EQ(open.front()->icon(), QMessageBox::Critical);
        EXPECT_EQ(open.front()->windowTitle(), "Quillon");
        open.front()->close();
    };
    // Unreadable at the start.
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("tape.txt")));
    startWith(std::string(kOptions) + "KeepTape=1\r\n");
    showTape();
    sellSomething();
    shownOnce("Cannot open file " + test::local("tape.txt") + ".");
    EXPECT_EQ(shownLines().size(), 5u) << "the tape went on in memory";
    std::filesystem::remove(dir.path("tape.txt"));

    // Gone from under a session: the reason is given.
    startWith(std::string(kOptions) + "KeepTape=1\r\n");
    showTape();
    ASSERT_TRUE(dir.exists("tape.txt"));
    dir.remove("tape.txt");
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("tape.txt")));
    sellSomething();
#ifdef _WIN32
    shownOnce("Cannot keep the price tape in .\\tape.txt: Access denied.");
#else
    shownOnce("Cannot keep the price tape in ./tape.txt: Is a directory.");
#endif
    EXPECT_EQ(shownLines().size(), 5u);
    EXPECT_TRUE(modal.boxes().empty());
    std::filesystem::remove(dir.path("tape.txt"));
}

// 5 + 6 Enter with the kept tape failing at the "+": the box that says so takes neither
// the "6" nor the Enter, nor a click meant for the calculator in its first half second.
TEST_F(KeepTape, AFailureWhileTypingLeavesTheKeysWithTheCalculator) {
    test::ModalCloser modal;
    startWith(std::string(kOptions) + "KeepTape=1\r\n");
    showTape();
#ifdef _WIN32
    // Refuses every append, as a full disk does.
    dir.remove("tape.txt");
    ASSERT_TRUE(std::filesystem::create_directory(dir.path("tape.txt")));
    const std::string reason = "Access denied";
#else
    // A full disk from now on.
    test::FaultyFileSystem disk;
    disk.failWhere([](int, const std::string& call) -> std::optional<test::Fault> {
        if (call == "write")
            return test::Fault::Enospc;
        return std::nullopt;
    });
    const std::string reason = "No space left on device";
#endif
    QElapsedTimer sinceFailure;
    sinceFailure.start();
    ASSERT_TRUE(typeKeys("5+"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !test::backgroundBoxes().empty(); }, 2000));
    ASSERT_TRUE(typeKeys("6\r"));
    EXPECT_EQ(frmMain->calculator().display(), std::string("11"));
    EXPECT_TRUE(frmMain->isActiveWindow());
    EXPECT_EQ(test::focusedControl(), mainControl("pnlDisplay"));
    ASSERT_TRUE(typeKeys("+1\r"));
    QTest::qWait(20);
    EXPECT_EQ(frmMain->calculator().display(), std::string("12"));
    ASSERT_EQ(test::backgroundBoxes().size(), 1u) << "one box, not one per line";
    QMessageBox* box = test::backgroundBoxes().front();
    EXPECT_TRUE(
        box->text().contains(QString::fromStdString(test::local("tape.txt") + ": " + reason)))
        << box->text().toStdString();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    if (sinceFailure.elapsed() < 400) {
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(box->isVisible()) << "a click in its first half second closed it";
    }
    ASSERT_TRUE(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 2000));
    const QPointer<QMessageBox> closing(box);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(closing.isNull() || !closing->isVisible());
    EXPECT_TRUE(frmMain->isActiveWindow()) << "the keys went away as the box closed";
    EXPECT_TRUE(modal.boxes().empty());
#ifdef _WIN32
    std::filesystem::remove(dir.path("tape.txt"));
#endif
}

TEST_F(KeepTape, SaveWritesTheTapeAsTextOrCsvThroughTheSaveDialog) {
    startWith(kOptions);
    showTape();
    sellSomething();
    click("btnCancel");
    EXPECT_EQ(frmTape->btnTapeSave->text(), "Save\u2026");
    EXPECT_EQ(frmTape->btnTapeSave->accessibleName(), "Save\u2026");

    // As plain text, from the button: the dialog opens in the player's Documents.
    EXPECT_TRUE(saveAs([&] { clickSave(); }, dir.path("sale.txt").c_str()).empty());
    EXPECT_EQ(dialogFolders_, QStringList{documents_});
    EXPECT_EQ(dialogTitle_, "Save the price tape");
    EXPECT_EQ(focusedName_, "fileNameEdit") << "the name is typed where the focus is";
    EXPECT_EQ(dialogFilters_, QStringList({"Text (*.txt)", "CSV for a spreadsheet (*.csv)"}));
    std::string text;
    for (const std::string& line : shownLines())
        text += line + "\r\n";
    EXPECT_EQ(dir.read("sale.txt"), text);

    // As CSV, by Ctrl+S in the main window, read back by Python's CSV reader. Back from
    // the dialog, the desktop gives the keys to the main window again.
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    EXPECT_TRUE(
        saveAs([&] { ASSERT_TRUE(pressKey(Qt::Key_S, Qt::ControlModifier)); }, "sale.csv").empty());
    EXPECT_EQ(dialogFolders_, QStringList{canonical(dir.path(""))})
        << "where the player last saved";
    const std::string csv = dir.read("sale.csv");
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF")) << "a UTF-8 byte-order mark";
    const QString delimiter = separator_ == "," ? ";" : ",";
#ifdef _WIN32
    GTEST_SKIP() << "the CSV is read back by Python's reader, which is not run under Wine";
#else
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {"-c",
         "import csv, json, sys\n"
         "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
         "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2], strict=True))))\n",
         QString::fromStdString(dir.path("sale.csv")), delimiter});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 6);
    const auto row = [&](int i) {
        QStringList fields;
        for (const QJsonValue& field : rows[i].toArray())
            fields << field.toString();
        return fields.mid(1); // the time stamp aside
    };
    EXPECT_EQ(rows[0].toArray().first().toString(), "time");
    EXPECT_EQ(row(0), QStringList({"step", "description", "quality", "ingots", "ingot value",
                                   "operator", "number"}));
    EXPECT_EQ(row(1), QStringList({"pick", "Plate gorget", "HQ", "10", "18", "", "180"}));
    EXPECT_EQ(row(2), QStringList({"number", "", "", "", "", "", "180"}));
    EXPECT_EQ(row(3), QStringList({"operation", "", "", "", "", "+",
                                   "1" + QString::fromStdString(separator_) + "5"}));
    EXPECT_EQ(row(4), QStringList({"result", "", "", "", "", "=", "182"}));
    EXPECT_EQ(row(5), QStringList({"rule", "", "", "", "", "C", ""}));
    EXPECT_EQ(rows[1].toArray().first().toString().size(), 25) << "2027-01-02T15:04:05+01:00";
#endif
}

// The program's own files in the data folder are refused before any question, existing or
// not, and the dialog opens again where it was; the same names elsewhere are the player's.
TEST_F(KeepTape, SaveRefusesTheProgramsOwnFilesWithoutAsking) {
    startWith(kOptions);
    showTape();
    click("btn4 btnAdd");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.path("shop"))));
#ifndef _WIN32
    std::filesystem::create_symlink(dir.path("options.txt"), dir.path("shop/link.txt"));
#endif
    struct Row {
        const char* name;
        bool refused;
        const char* named = nullptr; // the name the message gives, when not `name`
    };
    const Row rows[] = {
        {"options.txt", true},
        {"armour.txt", true},
        {"readme.txt", true},
        {"readme", true, "readme.txt"}, // the suffix comes first
        {"weapons.txt", true},
        {"tape.txt", true}, // not there: the kept tape would read it
#ifdef _WIN32
        {"OPTIONS.TXT", true, "options.txt"}, // named as the folder holds it
#else
        {"OPTIONS.TXT", false},      {"shop/link.txt", true}, // a link to options.txt
#endif
        {"shop/options.txt", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.path(row.name);
        const bool existed = dir.exists(row.name);
        const std::string before = existed ? dir.read(row.name) : std::string();
        const std::vector<test::SeenBox> seen = saveAs([&] { clickSave(); }, {path});
        if (!row.refused) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(dir.read(row.name), "4\r\n");
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << "refused, not asked";
        EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
        EXPECT_EQ(seen[0].text.toStdString(),
                  QDir::toNativeSeparators(
                      QString::fromStdString(dir.path(row.named ? row.named : row.name)))
                          .toStdString() +
                      " is one of Quillon's own files. Save the price tape under another "
                      "name or in another folder.");
        ASSERT_EQ(dialogFolders_.size(), 2) << "the dialog opens again";
        EXPECT_EQ(dialogFolders_[1],
                  canonical(QFileInfo(QString::fromStdString(path)).absolutePath().toStdString()));
        EXPECT_EQ(dir.exists(row.name), existed);
        if (existed) {
            EXPECT_EQ(dir.read(row.name), before);
        }
    }
}

// A save that fails names the file in its own letters, with the system's separators.
TEST_F(KeepTape, AFailedSaveNamesTheFileInItsOwnLetters) {
#ifndef _WIN32
    GTEST_SKIP() << "a read-only file does not stop root here; the read-only folder's case "
                    "names the file on Linux";
#else
    startWith(kOptions);
    showTape();
    click("btn4 btnAdd");
    const QString path = QString::fromStdString(dir.path("")) + "/日本語/Цены.csv";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    const std::vector<test::SeenBox> seen = saveAs([&] { clickSave(); }, {path.toStdString()});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(seen.size(), 2u) << "the question whether to replace it, then the failure";
    EXPECT_EQ(seen[0].text, "Цены.csv already exists.\nDo you want to replace it?");
    EXPECT_TRUE(seen[1].text.startsWith("Cannot create file " + QDir::toNativeSeparators(path)))
        << seen[1].text.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old\r\n");
#endif
}

#ifndef _WIN32
// As root, whom file modes do not stop, the save runs as nobody.
struct AsNobody {
    bool dropped = false;
    AsNobody() {
        if (test::isRoot())
            dropped = ::setegid(test::kNogroup) == 0 && ::seteuid(test::kNobody) == 0;
    }
    ~AsNobody() {
        if (dropped) {
            EXPECT_EQ(::seteuid(0), 0);
            EXPECT_EQ(::setegid(0), 0);
        }
    }
};
#endif

TEST_F(KeepTape, ASaveRefusedInAReadOnlyFolderLeavesTheOldFileWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's mode does not refuse new files on Windows";
#else
    startWith(kOptions);
    showTape();
    click("btn4 btnAdd");
    ASSERT_EQ(::chmod(dir.path("").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.path("shop").c_str(), 0755), 0);
    dir.write("shop/sale.csv", "old\r\n");
    ASSERT_EQ(::chmod(dir.path("shop/sale.csv").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path("shop").c_str(), 0555), 0);
    std::vector<test::SeenBox> seen;
    {
        AsNobody user;
        ASSERT_TRUE(!test::isRoot() || user.dropped);
        seen = saveAs([&] { clickSave(); }, dir.path("shop/sale.csv").c_str());
    }
    ::chmod(dir.path("shop").c_str(), 0755);
    // The question whether to replace it, answered Yes, then the refusal.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[1].text.toStdString(),
              "Cannot create file " + dir.path("shop/sale.csv") + ": Permission denied.");
    EXPECT_EQ(dir.read("shop/sale.csv"), "old\r\n");
    EXPECT_EQ(QDir(QString::fromStdString(dir.path("shop"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"sale.csv"});
#endif
}

} // namespace
