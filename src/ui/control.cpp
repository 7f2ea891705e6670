/*
 * Two widget helpers: one gives a widget its form name, the other keeps a tooltip from being read
 * as markup.
 */
#include "ui/control.h"

#include <QTextDocument>

namespace nubivex::ui {

void Name(QWidget* widget, const QString& formName) {
  widget->setObjectName(formName);
  widget->setAccessibleDescription(formName);
}

QString PlainToolTip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace nubivex::ui
