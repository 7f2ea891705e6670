#pragma once
#include <QString>
#include <QWidget>

namespace nubivex::ui {

// Gives a control its form name: as objectName (findChild) and as accessible description, so assistive
// technologies and end-to-end tests can find it by the same name. The accessible name stays the readable text.
void Name(QWidget* widget, const QString& formName);

// A tooltip that shows `text` as it is. Qt renders a tooltip that looks like markup as rich text, and rich
// text loads the pictures it names: a downloaded "<img src=/dev/zero>" would read the device without end on the
// UI thread. Such a text comes back escaped inside a rich-text paragraph; any other comes back unchanged.
QString PlainToolTip(const QString& text);

}  // namespace nubivex::ui
