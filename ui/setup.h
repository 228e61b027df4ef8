#pragma once

#include "core/options.h"
#include "platform/placement.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quillon {

class TNumEdit;
class TAutoFile;
class UpDown;
class URLLabel;

// What OK applies at once, in this order, once the file is written: the quality button
// to press (0 high, 1 medium, 2 low, -1 none), the hint display, stay-on-top, keyboard
// input, and difficult items first. Set by whoever owns the window they change.
struct PreferenceHooks {
    std::function<void(int32_t)> quality;
    std::function<void(bool)> hints;
    std::function<void(bool)> stayOnTop;
    std::function<void(bool)> keys;
    std::function<void(bool)> difficultFirst;
};

// The options dialog: nine ingot values, the preferences, the help text and the About
// page. Its controls are a working copy of the options file between a showing and OK.
// Reading and writing single options belongs to it but uses none of it: the main
// window reads options while it is created, before the dialog exists.
class TfrmSetup : public QDialog {
    Q_OBJECT

public:
    // Reads the help text; throws when it cannot be read. Start-up reads it before the
    // main window shows, so that an unreadable one stops the program there.
    static std::vector<std::string> readHelp();
    // The Help page shows `helpLines`.
    explicit TfrmSetup(std::vector<std::string> helpLines, QWidget* parent = nullptr);
    ~TfrmSetup() override;

    // The window the dialog opens above and reports its showing's failures over, and
    // the preferences OK applies to it.
    void setOwner(QWidget* owner, PreferenceHooks hooks);

    // Loads the file afresh on every call; an absent option or an empty value reads 0.
    static int32_t findOption(const std::string& fileName, const std::string& optionName);
    // Rewrites the whole file with the option set, appended when missing. The file must
    // exist already: it is never created here.
    static void saveOption(const std::string& fileName, const std::string& optionName,
                           int32_t value);

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* Ingots = nullptr;
    QWidget* Preferences = nullptr;
    QWidget* Help = nullptr;
    QWidget* About = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TNumEdit* edArmourHQ = nullptr;
    TNumEdit* edArmourMQ = nullptr;
    TNumEdit* edArmourLQ = nullptr;
    TNumEdit* edShieldsHQ = nullptr;
    TNumEdit* edShieldsMQ = nullptr;
    TNumEdit* edShieldsLQ = nullptr;
    TNumEdit* edWeaponsHQ = nullptr;
    TNumEdit* edWeaponsMQ = nullptr;
    TNumEdit* edWeaponsLQ = nullptr;
    UpDown* UpDown1 = nullptr;
    UpDown* UpDown2 = nullptr;
    UpDown* UpDown3 = nullptr;
    UpDown* UpDown4 = nullptr;
    UpDown* UpDown5 = nullptr;
    UpDown* UpDown6 = nullptr;
    UpDown* UpDown7 = nullptr;
    UpDown* UpDown8 = nullptr;
    UpDown* UpDown9 = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* btnDefaultIngots = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* cbOnTop = nullptr;
    QCheckBox* cbHints = nullptr;
    QCheckBox* cbKeyIn = nullptr;
    QCheckBox* cbDifficultFirst = nullptr;
    QPushButton* btnDefaultPrefs = nullptr;
    QGroupBox* rgQuality = nullptr;
    TAutoFile* AutoFile1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label11 = nullptr;
    URLLabel* URLLabel1 = nullptr;

    // Handlers.
    void FormShow(QObject* sender);
    void btnOkClick(QObject* sender);
    void btnCancelClick(QObject* sender);
    void btnDefaultIngotsClick(QObject* sender);
    void btnDefaultPrefsClick(QObject* sender);

    // The radio group's selected item: 0 high, 1 medium, 2 low, -1 none.
    int qualityIndex() const;
    void setQualityIndex(int index);

public slots:
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The options the controls hold; a field that is no whole number is handed to
    // `refused`, which may throw, and is left out otherwise.
    Options controlValues(const std::function<void(TNumEdit*)>& refused) const;
    // Builds the controls once, at the first showing.
    void buildControls();
    // The keyboard's cycle: OK, Cancel, the page tabs, then every page's controls, of
    // which those of the page shown are reached.
    QList<QWidget*> tabStops() const;

    std::vector<std::string> helpLines_;
    QRadioButton* quality_[3] = {};
    QPointer<QWidget> owner_;
    PreferenceHooks hooks_;
    Options shown_; // the controls as the latest showing left them
    DialogPlace place_;
};

} // namespace quillon
