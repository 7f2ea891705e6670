#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>

namespace nubivex::ui {

// A list with a header and an icon column; rows are 30 pixels high. Driven by the *_SuperListboxEx functions.
// A row is chosen by a double click or, from the keyboard, by Enter on the current row (the arrow keys, Home and
// End move it).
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
  // A double click on the row, or Enter or Return while it is the current row.
  void rowChosen(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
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

}  // namespace nubivex::ui
