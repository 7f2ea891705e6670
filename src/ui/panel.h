#pragma once
#include <QColor>
#include <QWidget>

namespace nubivex::ui {

// A plain coloured bar: separators and the page marker.
class Panel : public QWidget {
  Q_OBJECT
 public:
  explicit Panel(const QColor& color = QColor(), QWidget* parent = nullptr);
  void SetColor(const QColor& color);
  QColor Color() const { return color_; }
  void SetRadius(qreal radius);
  int Top() const { return y(); }
  void SetTop(int top) { move(x(), top); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  qreal radius_ = 0;
};

}  // namespace nubivex::ui
