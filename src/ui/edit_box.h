#pragma once
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace nubivex::ui {

// A one-line edit box. TextColor is an ARGB number: 0xFFC0C0C0 (kHintColor) draws the box's own text as a grey
// hint, 0xFE000000 (kNormalColor) as normal text; both map to the kit's palette. It is the box's text, not a
// placeholder: Text() returns it. focusChanged(1/0) on focus gain/loss; keyPressed(key) for every key, with
// Qt's key code.
class EditBox : public QLineEdit {
  Q_OBJECT
 public:
  static constexpr quint32 kHintColor = 0xFFC0C0C0u;
  static constexpr quint32 kNormalColor = 0xFE000000u;

  explicit EditBox(QWidget* parent = nullptr);
  QString Text() const { return text(); }
  void SetText(const QString& text) { setText(text); }
  quint32 TextColor() const { return color_; }
  void SetTextColor(quint32 argb);

  // The Windows virtual-key number of a Qt key, for the common keys (13 for Enter and Return).
  static int KeyCode(int qtKey);

 signals:
  void focusChanged(int gained);
  void keyPressed(Qt::Key key);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  quint32 color_ = kNormalColor;
};

}  // namespace nubivex::ui
