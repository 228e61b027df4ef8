/*
 * Names and titles the options dialog, and serves single options through static methods that touch
 * no dialog state.
 */
#include "settings/setup.h"

#include "settings/stringlist.h"

namespace quillon {

// Null until assigned; the constructor does not set it.
TfrmSetup* frmSetup = nullptr;

TfrmSetup::TfrmSetup(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Options"));
}

int32_t TfrmSetup::findOption(const std::string& fileName, const std::string& optionName) {
    StringList options;
    options.loadLines(fileName);
    // The first matching name wins, ASCII case ignored: "Size=5" before "size=7" gives 5.
    const std::string value = options.valueOf(optionName);
    return value.empty() ? 0 : textToInt(value);
}

void TfrmSetup::saveOption(const std::string& fileName, const std::string& optionName,
                           int32_t value) {
    StringList options;
    // Keeps the other lines, as saveLines writes out the whole list.
    options.loadLines(fileName);
    options.storeValue(optionName, intToText(value));
    options.saveLines(fileName);
}

const std::string& optionsPath() {
#ifdef Q_OS_WIN
    static const std::string path = ".\\options.txt";
#else
    static const std::string path = "./options.txt";
#endif
    return path;
}

} // namespace quillon
