#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace quillon {

class TfrmMain;
class TfrmTape;

// The display's clipboard and tape commands: the context menu of pnlDisplay and lblBox,
// and Ctrl+C / Ctrl+Insert while the main window is active. A child of the main window.
class DisplayMenu : public QObject {
    Q_OBJECT
public:
    DisplayMenu(TfrmMain* main, TfrmTape* tape);
    ~DisplayMenu() override;

    QMenu* menu = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actTape = nullptr;
    QAction* actKeepPlace = nullptr;

    void actCopyExecute(QObject* sender);
    void actPasteExecute(QObject* sender);
    void actTapeExecute(QObject* sender);
    void actKeepPlaceExecute(QObject* sender);
    // Enables Paste for a plain number on the clipboard, just before the menu opens.
    void menuPopup(QObject* sender);

signals:
    // The menu was made, at its first opening: entries of other owners join it now.
    void menuMade(QMenu* menu);

private:
    void openAt(QWidget* control, const QPoint& pos);

    TfrmMain* main_;
    TfrmTape* tape_;
};

} // namespace quillon
