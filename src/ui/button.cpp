/*
 * Pushbutton in the theme's 13-point font with a pointing-hand cursor, whose accessible name
 * follows its caption and whose style follows a "kind" property.
 */
#include "ui/button.h"

#include <QStyle>

#include "ui/theme.h"

namespace nubivex::ui {

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  setFont(theme::Font(13));
  setCursor(Qt::PointingHandCursor);
  setAutoDefault(false);
  setAccessibleName(caption);
}

void Button::SetKind(const QString& kind) {
  setProperty("kind", kind);
  // Style sheets do not re-read a changed dynamic property by themselves, so unpolish and polish
  // make rules keyed on "kind" take effect now.
  style()->unpolish(this);
  style()->polish(this);
}

void Button::SetCaption(const QString& caption) {
  setText(caption);
  setAccessibleName(caption);
}

}  // namespace nubivex::ui
