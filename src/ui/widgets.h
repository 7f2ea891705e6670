#pragma once
// The controls of the main window. Each keeps its form name as objectName (Name below); the program holds them
// through the typed form MainWindow builds (app/form.h) and drives them through the small property API below
// (Caption, Text, Checked, Picture, Top, CurrentPage). Setting a property from the program never emits a
// user-action signal.
#include <QByteArray>
#include <QColor>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

class QTimer;
class QVariantAnimation;

namespace nubivex::ui {

// Gives a control its form name: as objectName (findChild) and as accessible description, so assistive
// technologies and end-to-end tests can find it by the same name. The accessible name stays the readable text.
void Name(QWidget* widget, const QString& formName);

// A tooltip that shows `text` as it is. Qt renders a tooltip that looks like markup as rich text, and rich
// text loads the pictures it names: a downloaded "<img src=/dev/zero>" would read the device without end on the
// UI thread. Such a text comes back escaped inside a rich-text paragraph; any other comes back unchanged.
QString PlainToolTip(const QString& text);

// A text label. Its accessible name is always its caption. Captions are shown as plain text (never markup:
// they come from downloaded pages); "\r\n" line breaks show as line breaks and read back unchanged.
class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(QWidget* parent = nullptr);
  Label(const QString& caption, QWidget* parent);

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }

  // A clickable label shows a pointing hand and emits clicked() when the left button is released over it.
  void SetClickable(bool clickable);
  bool Clickable() const { return clickable_; }

  // A one-line label may shrink its font (down to kMinFitPixelSize) so a long caption still fits its width;
  // a caption that fits at the label's own size is shown at that size. What still does not fit gets the
  // whole caption as tooltip.
  void SetShrinkToFit(bool shrink);
  static constexpr int kMinFitPixelSize = 10;

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Fit();
  QString caption_;
  bool clickable_ = false;
  bool pressed_ = false;
  bool shrink_ = false;
  int basePixelSize_ = 0;
};

// A flat skinned push button. The look is chosen with SetKind: "" (plain), "nav" (left column), "super"
// (filled accent), "close" (the window's close button).
class Button : public QPushButton {
  Q_OBJECT
 public:
  explicit Button(const QString& caption = {}, QWidget* parent = nullptr);
  void SetKind(const QString& kind);
  int Top() const { return y(); }
  void SetCaption(const QString& caption);
  QString Caption() const { return text(); }
};

// Shows picture file bytes (PNG, JPEG, GIF...) scaled smoothly into its size, keeping the aspect ratio.
// Picture() reads back exactly the bytes that were set. SetFrames gives it a looping animation instead, which
// runs only while the box is visible.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  ~PictureBox() override;

  void SetPicture(const QByteArray& imageFileBytes);
  QByteArray Picture() const { return bytes_; }

  void SetFrames(const QList<QByteArray>& frameFileBytes, int intervalMs);
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  bool Animating() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QByteArray bytes_;
  QImage image_;
  QImage scaled_;  // image_ scaled for the current size and pixel ratio, made on the first paint that needs it
  QList<QByteArray> frames_;  // kept compressed: one frame is decoded at a time
  int frame_ = 0;
  QTimer* timer_ = nullptr;
};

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

// An on/off switch of 56 x 26 pixels whose knob glides between the two ends. changed(newState) tells of the
// user's toggles only (click, Space, or an assistive technology's toggle action); SetChecked is silent.
class SlideSwitch : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SlideSwitch(QWidget* parent = nullptr);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool on);
  QSize sizeHint() const override { return {56, 26}; }
  // 0 off ... 1 on: where the knob is drawn now.
  qreal KnobPosition() const { return knob_; }

 signals:
  void changed(int newState);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void GlideTo(bool on);
  qreal knob_ = 0;
  QVariantAnimation* glide_ = nullptr;
};

// A radio button; those in one group box exclude each other. selected() tells of the user's choice only;
// SetChecked is silent and SetChecked(false) clears the button even in an exclusive group.
class RadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit RadioButton(const QString& caption = {}, QWidget* parent = nullptr);
  bool Checked() const { return isChecked(); }
  void SetChecked(bool on);
  QString Caption() const { return text(); }

 signals:
  void selected();
};

class GroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(const QString& title = {}, QWidget* parent = nullptr);
};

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

// A list with a header and an icon column; rows are 30 pixels high. Driven by the *_SuperListboxEx functions.
class SuperList : public QTableWidget {
  Q_OBJECT
 public:
  explicit SuperList(QWidget* parent = nullptr);
  // Column titles and widths in pixels, as in the form.
  void SetColumns(const QStringList& titles, const QList<int>& widths);
  static constexpr int kIconSize = 23;

  // The cell picture for these bytes, decoded and scaled once per distinct picture and shared by every cell
  // that shows it (a list of thousands of days holds a handful of pixmaps, not one per row). Null when the
  // bytes are not a picture. The cache is emptied when the list is emptied.
  QPixmap CellPicture(const QByteArray& imageBytes);
  void ForgetCellPictures() { pictures_.clear(); }

 private:
  QHash<QByteArray, QPixmap> pictures_;

 signals:
  void rowDoubleClicked(int row);
};

// List operations, named as the program calls them. Rows and columns count from 0; an index out of range does
// nothing (or gives the empty text).
void DeleteItem_SuperListboxEx(SuperList* list, int index /* -1: every row */);
int InsertItem_SuperListboxEx(SuperList* list, int index /* -1: append */, int a = 1, int b = 0, int height = 30);
void SetItemTitle_SuperListboxEx(SuperList* list, int row, int column, const QString& title);
void SetItemIco_SuperListboxEx(SuperList* list, int row, int column, const QByteArray& imageBytes);
QString GetItemTitle_SuperListboxEx(SuperList* list, int row, int column);
// Reads back the picture bytes of a cell, exactly as set.
QByteArray GetItemIco_SuperListboxEx(SuperList* list, int row, int column);
int GetItemCount_SuperListboxEx(SuperList* list);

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
