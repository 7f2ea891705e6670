#pragma once
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace nubivex::ui {

// A flat skinned push button. The look is chosen with SetKind: "" (plain), "nav" (left column), "super"
// (filled accent), "close" (the window's close button).
class Button : public QPushButton {
  Q_OBJECT
 public:
  explicit Button(const QString& caption = {}, QWidget* parent = nullptr);
  void SetKind(const QString& kind);
  int Top() const { return y(); }
  void SetCaption(const QString& caption);
  QString Caption() const { return text(); }
};

}  // namespace nubivex::ui
