#include "app/startup.h"

#include <QApplication>

namespace quillon {

void createForms() {}
void destroyForms() {}

int runApplication(int argc, char** argv) {
    QApplication app(argc, argv);
    return 0;
}

} // namespace quillon
