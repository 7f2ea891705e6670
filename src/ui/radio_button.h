#pragma once
#include <QRadioButton>
#include <QString>
#include <QWidget>

namespace nubivex::ui {

// A radio button; those in one group box exclude each other. selected() tells of the user's choice only;
// SetChecked is silent and SetChecked(false) clears the button even in an exclusive group.
class RadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit RadioButton(const QString& caption = {}, QWidget* parent = nullptr);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool on);
  QString Caption() const { return text(); }

 signals:
  void selected();
};

}  // namespace nubivex::ui
