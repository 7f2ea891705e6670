/*
 * Builds a headerless stack of empty pages named page0 upward, switched only through a
 * bounds-checked setter.
 */
#include "ui/page_control.h"

namespace nubivex::ui {

PageControl::PageControl(int pageCount, const QStringList& titles, QWidget* parent) : QStackedWidget(parent) {
  setFrameShape(QFrame::NoFrame);
  for (int i = 0; i < pageCount; ++i) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("page%1").arg(i));
    // Pages past the end of titles get no accessible name and an empty title property.
    if (i < titles.size()) page->setAccessibleName(titles[i]);
    page->setProperty("title", i < titles.size() ? titles[i] : QString());
    addWidget(page);
  }
}

void PageControl::SetCurrentPage(int page) {
  // An out-of-range page, such as -1, leaves the current page unchanged.
  if (page >= 0 && page < count()) setCurrentIndex(page);
}

}  // namespace nubivex::ui
