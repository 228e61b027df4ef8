#pragma once

#include "core/tape.h"
#include "core/tapefile.h"
#include "platform/errorbox.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QWidget>

class QAction;
class QListView;

namespace quillon {

class Panel;
class SpeedButton;

// The tape's lines as the rows of an item view.
class TapeModel : public QAbstractListModel, public TapeObserver {
    Q_OBJECT
public:
    TapeModel(Tape& tape, QObject* parent);
    ~TapeModel() override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void beginAppend(int row) override;
    void endAppend() override;
    void beginDropFirst() override;
    void endDropFirst() override;
    void beginClear() override;
    void endClear() override;

private:
    Tape& tape_;
};

// The price tape: a frameless window docked beside the main window that lists what
// was added up. It follows the main window's place, height, stay-on-top and whether it
// is on screen.
class TfrmTape : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 180;

    TfrmTape();
    ~TfrmTape() override;

    Panel* pnlTape = nullptr;
    QListView* lstTape = nullptr;
    SpeedButton* btnTapeCopy = nullptr;
    SpeedButton* btnTapeClear = nullptr;
    SpeedButton* btnTapeSave = nullptr;
    SpeedButton* btnTapeClose = nullptr;
    // The list's right-click entry: the chosen line to the clipboard.
    QAction* actTapeCopyLine = nullptr;

    Tape& tape() { return tape_; }

    // "Keep the tape": while on, every line is also added to tape.txt, and a start with it
    // on shows the kept lines and the start's rule first. At start-up, from the option.
    void keepFromStart(bool on);
    // The user's choice: stored as KeepTape in options.txt, then applied. Off, the file
    // stays as it is. Throws when the option cannot be saved, and then nothing changes.
    void setKeepTape(bool on);
    bool keepsTape() const { return kept_.on(); }

    // The window it docks to; its moves, resizes, and its coming on and going off the
    // screen are followed from now on.
    void dockTo(QWidget* main);
    // Whether the user wants the tape; it shows only while the main window is on screen.
    void setWanted(bool on);
    bool wanted() const { return wanted_; }
    // Brings place, height, visibility and stay-on-top in line with the main window.
    void follow();

    void btnTapeCopyClick(QObject* sender);
    void btnTapeClearClick(QObject* sender);
    void actTapeCopyLineExecute(QObject* sender);
    // The tape as plain text or, for a name ending in ".csv", CSV, to a file the user
    // chooses in the system's save dialog.
    void btnTapeSaveClick(QObject* sender);
    void btnTapeCloseClick(QObject* sender);

    // The kept tape's file in the data folder.
    static constexpr const char* kKeptTapeFile = "tape.txt";
    // Why the tape may not be saved as `path`: one of the program's own files in the data
    // folder (options.txt, a list, readme.txt, the kept tape), whether it exists or not.
    // Empty where it may.
    static QString ownFileRefusal(const QString& path);

signals:
    // The close box was clicked: the tape is no longer wanted.
    void closedByUser();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls are made when the tape is first shown; the lines are kept from the
    // start.
    void buildControls();
    void layOut();
    void place();
    void showNewest();

    // Shows the kept tape's failure once the step that met it has ended.
    void reportKeptFailure(const std::string& message);

    Tape tape_;
    KeptTape kept_;
    BackgroundFailure keptFailure_;
    TapeModel* model_ = nullptr;
    QPointer<QWidget> main_;
    // Holds the watch of the main window's place on screen.
    QObject* screenWatch_ = nullptr;
    bool wanted_ = false;
    // Where the player last saved the tape in this session; empty before the first save.
    QString saveFolder_;
};

} // namespace quillon
