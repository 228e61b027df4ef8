#include "app/main.h"

#include "platform/errorbox.h"
#include "platform/panel.h"
#include "platform/speedbutton.h"
#include "platform/widgets.h"
#include "platform/window.h"
#include "settings/setup.h"

namespace quillon {

TfrmMain* frmMain = nullptr;

namespace {
constexpr int kUnfoldedHeight = 171;
// Folding takes the item panel and one pixel of the keypad's bevel off the bottom.
constexpr int kFoldedHeight = 106;

bool isOn(int32_t option) { return option == 1; }
} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    buildControls();
    bindHandlers();
    guarded(this, [this] { FormCreate(this); });
    winId();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::bindClick(SpeedButton* button, void (TfrmMain::*handler)(QObject*)) {
    connect(button, &QAbstractButton::clicked, this,
            [this, button, handler] { guarded(this, [&] { (this->*handler)(button); }); });
}

void TfrmMain::bindHandlers() {
    connect(Panel2, &Panel::mouseDown, this, [this](Qt::MouseButton b) {
        guarded(this, [&] { Panel2MouseDown(Panel2, b); });
    });
    connect(lblTitle, &PressLabel::mouseDown, this, [this](Qt::MouseButton b) {
        guarded(this, [&] { lblTitleMouseDown(lblTitle, b); });
    });
    connect(Panel3, &Panel::mouseDown, this, [this](Qt::MouseButton b) {
        guarded(this, [&] { Panel3MouseDown(Panel3, b); });
    });
    connect(Image1, &ImageControl::clicked, this,
            [this] { guarded(this, [&] { Image1Click(Image1); }); });
    bindClick(btnClose, &TfrmMain::btnCloseClick);
    bindClick(btnMinimize, &TfrmMain::btnMinimizeClick);
    bindClick(btnHideShow, &TfrmMain::btnHideShowClick);
}

void TfrmMain::FormCreate(QObject*) {
    const std::string& options = optionsPath();
    pressQuality(TfrmSetup::findOption(options, "DefaultQuality"));
    setHints(isOn(TfrmSetup::findOption(options, "Hints")));
    setStayOnTop(isOn(TfrmSetup::findOption(options, "Ontop")));
    keysEnabled = isOn(TfrmSetup::findOption(options, "Keys"));
    difficultFirst = isOn(TfrmSetup::findOption(options, "ReverseList"));
    QPalette pal = lblTitle->palette();
    pal.setColor(QPalette::WindowText, captionTextColor());
    lblTitle->setPalette(pal);
}

void TfrmMain::FormShow(QObject*) {}

void TfrmMain::setVisible(bool visible) {
    if (visible && !shownOnce_) {
        // The show steps run once, just before the window first becomes visible.
        shownOnce_ = true;
        guarded(this, [this] { FormShow(this); });
        centreOnScreen(this);
        QWidget::setVisible(true);
        pnlDisplay->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::setVisible(visible);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    alignPanels();
}

void TfrmMain::pressQuality(int32_t value) {
    SpeedButton* const buttons[] = {btnHQ, btnMQ, btnLQ};
    if (value >= 0 && value <= 2)
        buttons[value]->setChecked(true);
}

void TfrmMain::setHints(bool on) { setHintsShown(this, on); }

void TfrmMain::setStayOnTop(bool on) { quillon::setStayOnTop(this, on); }

bool TfrmMain::folded() const { return pnlSmith->isHidden(); }

void TfrmMain::Panel2MouseDown(QObject* sender, Qt::MouseButton button) { moveApp(sender, button); }

void TfrmMain::lblTitleMouseDown(QObject* sender, Qt::MouseButton button) {
    moveApp(sender, button);
}

void TfrmMain::Panel3MouseDown(QObject* sender, Qt::MouseButton button) { moveApp(sender, button); }

void TfrmMain::moveApp(QObject*, Qt::MouseButton button) {
    if (button != Qt::LeftButton)
        return;
    startWindowMove(this);
}

void TfrmMain::btnCloseClick(QObject*) { close(); }

void TfrmMain::btnMinimizeClick(QObject*) { showMinimized(); }

void TfrmMain::Image1Click(QObject*) {
    if (frmSetup)
        frmSetup->exec();
}

void TfrmMain::btnHideShowClick(QObject*) {
    if (!pnlSmith->isHidden()) {
        pnlSmith->hide();
        resize(width(), kFoldedHeight);
        btnHideShow->setText(QStringLiteral("U"));
    } else {
        pnlSmith->show();
        resize(width(), kUnfoldedHeight);
        btnHideShow->setText(QStringLiteral("F"));
    }
}

} // namespace quillon
