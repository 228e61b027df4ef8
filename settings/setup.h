#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

namespace quillon {

// The options dialog. Reading and writing single options belongs to it but uses none of
// it: the main window reads options while it is created, before the dialog exists.
class TfrmSetup : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetup(QWidget* parent = nullptr);

    // Loads the file afresh on every call; an absent option or an empty value reads 0.
    static int32_t findOption(const std::string& fileName, const std::string& optionName);
    // Rewrites the whole file with the option set, appended when missing. The file must
    // exist already: it is never created here.
    static void saveOption(const std::string& fileName, const std::string& optionName,
                           int32_t value);
};

extern TfrmSetup* frmSetup;

// The one options file, in the current directory.
const std::string& optionsPath();

} // namespace quillon
