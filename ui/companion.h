#pragma once

#include "platform/errorbox.h"

#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;

namespace quillon {

class DisplayMenu;
class GlobalKey;
class TfrmMain;
class TfrmTape;

// The stored opacity, a percentage; none or outside 50 to 100 gives 100.
int opacityOf(std::optional<int32_t> stored);

// What keeps the program beside a full-screen game: the show/hide key and the windows'
// opacity, entries of the display's menu. Read from options.txt at start-up and
// applied before the windows first show. A child of the main window.
class CompanionEntries : public QObject {
    Q_OBJECT
public:
    CompanionEntries(TfrmMain* main, TfrmTape* tape, DisplayMenu* menu);
    ~CompanionEntries() override;

    QAction* actHotKey = nullptr;
    QMenu* mnuOpacity = nullptr;
    QAction* actOpacity100 = nullptr;
    QAction* actOpacity90 = nullptr;
    QAction* actOpacity75 = nullptr;
    QAction* actOpacity50 = nullptr;

    void actHotKeyExecute(QObject* sender);
    void actOpacityExecute(QObject* sender);

    int opacity() const { return opacity_; }
    std::optional<QKeyCombination> hotKey() const { return hotKey_; }

private:
    void addTo(QMenu* menu, QAction* before);
    void applyOpacity();
    void showChecked();
    // Takes the key from the desktop, then stores it; a refusal stores nothing.
    void applyHotKey(std::optional<QKeyCombination> key);
    // Holds the stored key unless it is held already; startRefusal_ says why not.
    void takeStoredKey();
    void keyPressed();

    TfrmMain* main_;
    TfrmTape* tape_;
    QActionGroup* opacityGroup_ = nullptr;
    BackgroundFailure opacityFailure_;
    std::unique_ptr<GlobalKey> key_;
    int opacity_ = 100;
    // The stored key, and why it is not held when the desktop refused it at start-up.
    std::optional<QKeyCombination> hotKey_;
    QString startRefusal_;
};

} // namespace quillon
