// The yardstick for nubivex's start-up time and idle memory: the smallest Qt 6 Widgets program that shows a
// window of the same size (777 x 430), centred, with one line of text. Nothing else is loaded.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare Qt window"));
  window.resize(777, 430);
  QLabel label(QStringLiteral("Bare Qt window"), &window);
  label.move(20, 20);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();
  return app.exec();
}
