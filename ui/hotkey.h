#pragma once

#include <QDialog>
#include <QKeyCombination>
#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quillon {

// "Show/hide key…": the key that shows and hides the program from anywhere on the
// desktop. The field records a whole key as it is pressed; a key it cannot record leaves
// the key it shows and the note says why. OK hands the key in the field to `apply`, which
// takes and stores it or throws with the reason; the dialog stays open on a refusal.
// "No key" hands it none.
class TfrmHotKey : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(std::optional<QKeyCombination>)>;
    // Why a key cannot be recorded (empty when it can).
    using Refusal = std::function<QString(QKeyCombination)>;

    // `current` is the key now stored; `note`, when not empty, is shown above the
    // buttons: why no key can be set on this desktop (`settable` false), or why the
    // stored key is not held now.
    TfrmHotKey(QWidget* owner, std::optional<QKeyCombination> current, const QString& note,
               bool settable, Apply apply, Refusal refusal);

    QLineEdit* edHotKey = nullptr;
    QLabel* lblHotKey = nullptr;
    QLabel* lblHotKeyNote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnNoKey = nullptr;

    void btnOKClick(QObject* sender);
    void btnNoKeyClick(QObject* sender);

    // The key the field shows.
    std::optional<QKeyCombination> fieldKey() const { return key_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press in the field: the dialog's own keys, or a key to record.
    void fieldKeyPress(const QKeyEvent& event);
    // The dialog's own Alt letter: presses its button, or moves to its label's field.
    bool ownMnemonic(const QKeyEvent& event);
    void showNote(const QString& note);
    void showKey();

    std::optional<QKeyCombination> key_;
    bool settable_;
    Apply apply_;
    Refusal refusal_;
};

} // namespace quillon
