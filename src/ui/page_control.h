#pragma once
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

namespace nubivex::ui {

// The page control: a stack of plain pages without headers. Pages change only through SetCurrentPage.
class PageControl : public QStackedWidget {
  Q_OBJECT
 public:
  // Creates pageCount empty pages; titles (optional) become the pages' accessible names.
  explicit PageControl(int pageCount, const QStringList& titles = {}, QWidget* parent = nullptr);
  int CurrentPage() const { return currentIndex(); }
  void SetCurrentPage(int page);
  QWidget* Page(int page) const { return widget(page); }
};

}  // namespace nubivex::ui
