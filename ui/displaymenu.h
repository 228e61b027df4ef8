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
    // Shift+F10, the keyboard's other way to the menu beside the Menu key; in no menu.
    QAction* actMenuKey = nullptr;
    QAction* actKeepTape = nullptr;
    // "Edit list…", Ctrl+E: the list editor for the kind whose button is down.
    QAction* actEditList = nullptr;

    void actCopyExecute(QObject* sender);
    void actPasteExecute(QObject* sender);
    void actTapeExecute(QObject* sender);
    void actKeepPlaceExecute(QObject* sender);
    void actKeepTapeExecute(QObject* sender);
    // After OK the list shown is reloaded and the tape notes what changed.
    void actEditListExecute(QObject* sender);
    // Enables Paste for a plain number on the clipboard, just before the menu opens.
    void menuPopup(QObject* sender);

    // Opens the menu at the display, where the Menu key opens it there.
    void actMenuKeyExecute(QObject* sender);

protected:
    // The Menu key pressed while another control of the window has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
signals:
    // The menu was made, at its first opening: entries of other owners join it now.
    void menuMade(QMenu* menu);

private:
    void openAt(QWidget* control, const QPoint& pos);

    TfrmMain* main_;
    TfrmTape* tape_;
    QObject* items_ = nullptr; // the item list, which hears the Menu key for the window
};

} // namespace quillon
