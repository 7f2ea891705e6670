/*
 * Sets the kit font and makes the title the frame's accessible name.
 */
#include "ui/group_box.h"

#include "ui/theme.h"

namespace nubivex::ui {

GroupBox::GroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setFont(theme::Font(13));
  setAccessibleName(title);
}

}  // namespace nubivex::ui
