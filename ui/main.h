#pragma once

#include "core/calculator.h"
#include "core/items.h"
#include "platform/windowplace.h"
#include "ui/itembox.h"
#include "ui/keypad.h"

#include <QButtonGroup>
#include <QLabel>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillon {

class Panel;
class PressLabel;
class ImageControl;
class SpeedButton;
class ItemModel;

// The main window: title bar, keypad, display and item panel. It holds the controls
// and one handler per bound event; the rules behind the handlers live elsewhere.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Preferences applied at creation and by the options dialog.
    bool keysEnabled = false;
    bool difficultFirst = false;

    // Handlers.
    void FormCreate();
    void FormShow();
    void Panel2MouseDown(Qt::MouseButton button);
    void lblTitleMouseDown(Qt::MouseButton button);
    void Panel3MouseDown(Qt::MouseButton button);
    void btnCloseClick();
    void btnMinimizeClick();
    void Image1Click();
    void btnHideShowClick();

    void moveApp(Qt::MouseButton button);

    // Item lists and prices.
    void btnArmourClick();
    void btnShieldClick();
    void btnWeaponClick();
    // Runs only on a choice the user makes in cbItems.
    void cbItemsClick();
    // Reverses the drop-down's entries below the heading line.
    void reverseItems();
    // The drop-down's entries, exactly as read from the list file.
    const StringList& items() const { return session_->lines(); }
    // The list shown with the kind it was loaded for; it prices the picks.
    ItemSession& itemSession() { return *session_; }
    // The kind whose button is down.
    ItemKind kindDown() const;
    // Loads that kind's list as its button does, the selection kept on the same item
    // where the list still has it.
    void reloadItems();

    // A keypad button's calculator key, clicked, typed or pasted.
    void keyClick(const KeypadKey& row);
    // Clicks the keypad button of a calculator key, as a pasted number presses it.
    void clickKey(Calculator::Key key);

    // Keyboard input, seen before the focused control: a keypad key by its Qt key, and
    // by the character it types.
    void FormKeyDown(const KeypadKey& row);
    void FormKeyPress(const KeypadKey& row);

    // The calculator state and its display text.
    const Calculator& calculator() const { return calc_; }
    Calculator& calculator() { return calc_; }

    // Window-wide switches the options dialog also sets.
    void setHints(bool on);
    void setStayOnTop(bool on);

    // Presses the quality button for an option value: 0 high, 1 medium, 2 low; any
    // other value leaves the current choice.
    void pressQuality(int32_t value);

    bool folded() const;

    // "Keep this place": on, it stores the window's place at once and at the end of
    // every drag, and the next start opens there; off, it stores only that it is off.
    void setKeepPlace(bool on);
    bool keepsPlace() const { return place_.keeps(); }
    // "Keep the tape" as the start's one reading of the options file found it: on only
    // for 1.
    bool keptTapeAtStart() const { return keptTapeAtStart_; }

    // The options file as start-up read it: empty when it could not be read.
    const StringList& startOptions() const { return startOptions_; }

    // What a click on the options icon opens; set by whoever owns the options dialog.
    void setOptionsOpener(std::function<void()> open);

    // The display's text, and the controls its menu opens on: the panel and its label.
    QString displayText() const { return lblBox->text(); }
    QWidget* displayPanel() const;
    QWidget* displayLabel() const { return lblBox; }
    // The item list, which hears the Menu key for the window while it has the focus.
    QWidget* itemList() const { return cbItems; }

public slots:
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void bindHandlers();
    void alignPanels();
    // The title text's width, once its face can be measured.
    void fitTitle();
    // Connects a click to a handler that runs through the error guard.
    void bindClick(SpeedButton* button, void (TfrmMain::*handler)());
    // Every calculator key of the keypad presses its key when clicked.
    void bindKeypad();

    // Every calculator key, clicked or typed, goes to the engine through here.
    void press(Calculator::Key key);
    // F1: the options dialog, as the options icon opens it.
    void optionsKey();
    // Alt and a letter: a kind or quality button, pressed as a click presses it.
    void choiceKey(const ChoiceKey& key);
    SpeedButton* keypadButton(const KeypadKey& row) const { return keypad_[keypadIndex(row)]; }
    SpeedButton* buttonOf(const ChoiceKey& key) const;
    // Runs a calculator step and shows its display text, also when the step fails,
    // so the error box opens over what the calculator holds.
    template <class F> void calculate(F&& step);
    void readSeparator();
    // Replaces the drop-down's entries by the kind's list file and selects the heading.
    // After a failure the kind button of the list still shown is the one down.
    void loadItems(ItemKind kind, bool reverse);
    void selectHeading();
    // Where the window opens: the kept place, or centred on its screen.
    void placeAtStart();
    // Puts down the kind button of the list shown.
    void showListKind();

    // The controls, as the layout names them. The keypad's buttons are in the order of
    // its table, the kind and quality buttons in the order of their kinds and qualities.
    Panel* Panel4 = nullptr;
    Panel* Panel2 = nullptr;
    PressLabel* lblTitle = nullptr;
    ImageControl* Image1 = nullptr;
    Panel* Panel3 = nullptr;
    SpeedButton* btnClose = nullptr;
    SpeedButton* btnMinimize = nullptr;
    Panel* Panel5 = nullptr;
    std::array<SpeedButton*, kKeypadKeys> keypad_{};
    Panel* pnlDisplay = nullptr;
    QLabel* lblBox = nullptr;
    Panel* pnlSmith = nullptr;
    std::array<SpeedButton*, 3> kinds_{};
    ItemBox* cbItems = nullptr;
    std::array<SpeedButton*, 3> qualities_{};
    QButtonGroup* kindGroup = nullptr;
    QButtonGroup* qualityGroup = nullptr;

    Calculator calc_;
    // Shared with the drop-down's model, which outlives the window's own members.
    std::shared_ptr<ItemSession> session_ = std::make_shared<ItemSession>();
    ItemModel* itemModel_ = nullptr;
    std::function<void()> openOptions_;
    bool shownOnce_ = false;
    bool keptTapeAtStart_ = false;
    WindowPlace place_;
    // The options file as start-up read it once, for the creation steps and the other
    // entries' start, or why it could not be read.
    StringList startOptions_;
    std::exception_ptr startFailure_;
    // Where the press that may start a drag went down, from its own event.
    QPoint pressedAt_;
    // The key last seen while the item list was open, before its press.
    struct ListKey {
        int key;
        quint64 timestamp;
    };
    std::optional<ListKey> listKey_;
};

} // namespace quillon
