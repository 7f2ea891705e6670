// The yardstick for nubivex's start-up time and idle memory: the smallest Qt 6 Widgets program that shows a
// window of the same size (777 x 430), centred, with one line of text. The line holds Chinese characters, so
// the bare window loads a CJK font as nubivex does: the comparison is then about what nubivex adds, not about
// a font every Chinese desktop has mapped anyway. Nothing else is loaded.
//
//   bare_window [TITLE]   (default "Bare Qt window"; a second copy beside the measured one gets another title)
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Bare Qt window"));
  window.resize(777, 430);
  QLabel label(QStringLiteral("Bare Qt window 北京 晴 3℃"), &window);
  label.move(20, 20);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();
  return app.exec();
}
