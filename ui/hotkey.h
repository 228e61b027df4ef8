#pragma once

#include <QDialog>
#include <QKeyCombination>
#include <functional>
#include <optional>

class QKeySequenceEdit;
class QLabel;
class QPushButton;

namespace quillon {

// "Show/hide key…": the key that shows and hides the program from anywhere on the
// desktop. OK hands the key in the field to `apply`, which takes and stores it or throws
// with the reason; the dialog stays open on a refusal. "No key" hands it none.
class TfrmHotKey : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(std::optional<QKeyCombination>)>;

    // `current` is the key now stored; `note`, when not empty, is shown above the
    // buttons: why no key can be set on this desktop (`settable` false), or why the
    // stored key is not held now.
    TfrmHotKey(QWidget* owner, std::optional<QKeyCombination> current, const QString& note,
               bool settable, Apply apply);

    QKeySequenceEdit* edHotKey = nullptr;
    QLabel* lblHotKey = nullptr;
    QLabel* lblHotKeyNote = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnNoKey = nullptr;

    void btnOKClick(QObject* sender);
    void btnNoKeyClick(QObject* sender);
    // The field keeps one key: a second one pressed replaces the first.
    void edHotKeyChange(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QKeyCombination> fieldKey() const;

    std::optional<QKeyCombination> current_;
    bool settable_;
    Apply apply_;
};

} // namespace quillon
