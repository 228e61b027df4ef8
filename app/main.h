#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QWidget>

namespace quillon {

class Panel;
class PressLabel;
class ImageControl;
class SpeedButton;

// The main window: title bar, keypad, display and item panel. It holds the controls
// and one handler per bound event; the rules behind the handlers live elsewhere.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Controls, reachable by other windows as they are by name.
    Panel* Panel4 = nullptr;
    Panel* Panel2 = nullptr;
    PressLabel* lblTitle = nullptr;
    ImageControl* Image1 = nullptr;
    Panel* Panel3 = nullptr;
    SpeedButton* btnClose = nullptr;
    SpeedButton* btnMinimize = nullptr;
    Panel* Panel5 = nullptr;
    SpeedButton* btn0 = nullptr;
    SpeedButton* btn1 = nullptr;
    SpeedButton* btn2 = nullptr;
    SpeedButton* btn3 = nullptr;
    SpeedButton* btn4 = nullptr;
    SpeedButton* btn5 = nullptr;
    SpeedButton* btn6 = nullptr;
    SpeedButton* btn7 = nullptr;
    SpeedButton* btn8 = nullptr;
    SpeedButton* btn9 = nullptr;
    SpeedButton* btnDecimal = nullptr;
    SpeedButton* btnDivide = nullptr;
    SpeedButton* btnMultiply = nullptr;
    SpeedButton* btnSubtract = nullptr;
    SpeedButton* btnAdd = nullptr;
    SpeedButton* btnCancel = nullptr;
    SpeedButton* btnEquals = nullptr;
    SpeedButton* btnCancelEntry = nullptr;
    SpeedButton* btnHideShow = nullptr;
    Panel* pnlDisplay = nullptr;
    QLabel* lblBox = nullptr;
    Panel* pnlSmith = nullptr;
    SpeedButton* btnArmour = nullptr;
    SpeedButton* btnShield = nullptr;
    SpeedButton* btnWeapon = nullptr;
    QComboBox* cbItems = nullptr;
    SpeedButton* btnHQ = nullptr;
    SpeedButton* btnMQ = nullptr;
    SpeedButton* btnLQ = nullptr;
    QButtonGroup* kindGroup = nullptr;
    QButtonGroup* qualityGroup = nullptr;

    // Preferences applied at creation and by the options dialog.
    bool keysEnabled = false;
    bool difficultFirst = false;

    // Handlers.
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void Panel2MouseDown(QObject* sender, Qt::MouseButton button);
    void lblTitleMouseDown(QObject* sender, Qt::MouseButton button);
    void Panel3MouseDown(QObject* sender, Qt::MouseButton button);
    void btnCloseClick(QObject* sender);
    void btnMinimizeClick(QObject* sender);
    void Image1Click(QObject* sender);
    void btnHideShowClick(QObject* sender);

    void moveApp(QObject* sender, Qt::MouseButton button);

    // Window-wide switches the options dialog also sets.
    void setHints(bool on);
    void setStayOnTop(bool on);

    // Presses the quality button for an option value: 0 high, 1 medium, 2 low; any
    // other value leaves the current choice.
    void pressQuality(int32_t value);

    bool folded() const;

public slots:
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void bindHandlers();
    void alignPanels();
    // Connects a click to a handler that runs through the error guard.
    void bindClick(SpeedButton* button, void (TfrmMain::*handler)(QObject*));

    bool shownOnce_ = false;
};

extern TfrmMain* frmMain;

} // namespace quillon
