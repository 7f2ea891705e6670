#pragma once
#include <QWidget>

namespace nubivex {

// The program's only main window. (Placeholder: the full form arrives with the widget kit.)
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  // Shows the window and brings it to the front (a second copy of the program asks for this).
  void BringToFront();
};

}  // namespace nubivex
