// The floor for the start-up benchmark: the least a Qt window of the calculator's size
// and control count costs to start and map.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setFixedSize(104, 171);
    auto* label = new QLabel(QStringLiteral("0"), &window);
    label->setGeometry(4, 4, 96, 18);
    for (int i = 0; i < 20; ++i) {
        auto* button = new QPushButton(QString::number(i), &window);
        button->setGeometry(4 + (i % 4) * 24, 26 + (i / 4) * 28, 24, 26);
    }
    window.show();
    return QApplication::exec();
}
