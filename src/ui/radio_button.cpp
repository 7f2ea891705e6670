#include "ui/radio_button.h"

#include "ui/theme.h"

namespace nubivex::ui {

RadioButton::RadioButton(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {
  setFont(theme::Font(13));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(caption);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (isChecked()) emit selected();
  });
}

void RadioButton::SetChecked(bool on) {
  if (on) {
    setChecked(true);
    return;
  }
  // An exclusive group refuses to clear its checked button; step out of the group for the moment.
  const bool exclusive = autoExclusive();
  setAutoExclusive(false);
  setChecked(false);
  setAutoExclusive(exclusive);
}

}  // namespace nubivex::ui
