/*
 * A line edit that maps its ARGB text colour onto the theme through a style sheet, reports focus
 * changes and keys as signals, and turns Qt keys into virtual-key numbers.
 */
#include "ui/edit_box.h"

#include <QKeyEvent>

#include "ui/theme.h"

namespace nubivex::ui {

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  setFont(theme::Font(13));
  SetTextColor(kNormalColor);
}

void EditBox::SetTextColor(quint32 argb) {
  color_ = argb;
  QColor shown;
  // The two sentinel values take the theme's hint and text colours; any other value is forced
  // opaque, so 0x00FF0000 shows as #ff0000.
  if (argb == kHintColor)
    shown = theme::kHint;
  else if (argb == kNormalColor)
    shown = theme::kText;
  else
    shown = QColor::fromRgb(argb | 0xFF000000u);
  setStyleSheet(QStringLiteral("color: %1;").arg(shown.name()));
}

int EditBox::KeyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: break;
  }
  // Qt's digit and letter keys already carry their ASCII codes, which the virtual-key numbers
  // share.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  // Function keys count up from 112, so Qt::Key_F5 gives 116.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  return qtKey;
}

void EditBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit focusChanged(1);
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit focusChanged(0);
}

void EditBox::keyPressEvent(QKeyEvent* event) {
  // The base handler runs first, so the text already holds the key's edit when keyPressed fires.
  QLineEdit::keyPressEvent(event);
  emit keyPressed(static_cast<Qt::Key>(event->key()));
}

}  // namespace nubivex::ui
