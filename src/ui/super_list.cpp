/*
 * Sets up a QTableWidget as a read-only list that selects one whole row at a time. A delegate
 * centres a picture in any cell that has no text. Free functions take the list and row and column
 * indexes, check the ranges and create cell items when first needed. Each item keeps its raw
 * picture bytes under kBytesRole so they read back unchanged, while the pixmap it shows comes from
 * CellPicture's per-list cache keyed by those bytes. Both a double click and Enter emit rowChosen.
 */
#include "ui/super_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "ui/control.h"
#include "ui/picture_file.h"
#include "ui/theme.h"

namespace nubivex::ui {

namespace {

// The cell's picture file bytes as given; only the scaled pixmap is stored in DecorationRole for
// display.
constexpr int kBytesRole = Qt::UserRole + 1;

// Draws a cell's picture centred; text cells are drawn as usual.
class IconCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows are selected whole; a dotted frame around the current cell would only add noise.
    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_HasFocus;
    const QVariant deco = index.data(Qt::DecorationRole);
    // Only a cell with a pixmap and empty text takes the centred path; a cell with any text, or
    // with no picture, is painted the standard way.
    if (!deco.canConvert<QPixmap>() || !index.data(Qt::DisplayRole).toString().isEmpty()) {
      QStyledItemDelegate::paint(painter, plain, index);
      return;
    }
    QStyleOptionViewItem opt = plain;
    initStyleOption(&opt, index);
    // With the icon and the decoration feature cleared, the style draws only the cell's background
    // and selection, so the picture is not drawn a second time at the left.
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    const QPixmap pm = deco.value<QPixmap>();
    // Centring uses the logical size. A 46-pixel pixmap at ratio 2 counts as 23, so in a 30-pixel
    // row it starts (30 - 23) / 2 = 3.5 below the top.
    const QSizeF logical = pm.deviceIndependentSize();
    const QPointF at(option.rect.x() + (option.rect.width() - logical.width()) / 2.0,
                     option.rect.y() + (option.rect.height() - logical.height()) / 2.0);
    painter->drawPixmap(at, pm);
  }
};

}  // namespace

SuperList::SuperList(QWidget* parent) : QTableWidget(parent) {
  setFont(theme::Font(13));
  setItemDelegate(new IconCellDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setAlternatingRowColors(true);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setIconSize(QSize(kIconSize, kIconSize));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(30);
  verticalHeader()->setMinimumSectionSize(1);
  QHeaderView* header = horizontalHeader();
  header->setVisible(true);
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setStretchLastSection(true);
  header->setFixedHeight(28);
  // A double click emits rowDoubleClicked first and then rowChosen, both for the same row.
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    emit rowDoubleClicked(row);
    emit rowChosen(row);
  });
}

void SuperList::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter chooses a row only when one is current; otherwise the key goes on to the table.
  if (enter && currentRow() >= 0 && currentRow() < rowCount()) {
    event->accept();
    emit rowChosen(currentRow());
    return;
  }
  // Rows are chosen whole, so Home and End go to the first and the last row, not along the row's cells.
  const bool home = event->key() == Qt::Key_Home;
  // Only unmodified Home and End are taken, so Ctrl+Home and the like keep the table's behaviour.
  // The column stays the same, or becomes 0 when none is current (-1).
  if ((home || event->key() == Qt::Key_End) && event->modifiers() == Qt::NoModifier && rowCount() > 0) {
    event->accept();
    setCurrentCell(home ? 0 : rowCount() - 1, std::max(currentColumn(), 0));
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void SuperList::SetColumns(const QStringList& titles, const QList<int>& widths) {
  setColumnCount(static_cast<int>(titles.size()));
  setHorizontalHeaderLabels(titles);
  // Columns beyond the given widths keep their default width, and widths beyond the titles are
  // ignored.
  for (int i = 0; i < titles.size() && i < widths.size(); ++i) setColumnWidth(i, widths[i]);
}

static bool InRange(SuperList* list, int row, int column) {
  return list && row >= 0 && row < list->rowCount() && column >= 0 && column < list->columnCount();
}

// The item is made the first time a cell is written; after setItem it belongs to the table.
static QTableWidgetItem* Cell(SuperList* list, int row, int column) {
  QTableWidgetItem* item = list->item(row, column);
  if (!item) {
    item = new QTableWidgetItem();
    list->setItem(row, column, item);
  }
  return item;
}

void DeleteItem_SuperListboxEx(SuperList* list, int index) {
  if (!list) return;
  // A negative index empties every row and the picture cache too. An index past the end does
  // nothing, and removing a single row keeps the cache.
  if (index < 0) {
    list->clearContents();
    list->setRowCount(0);
    list->ForgetCellPictures();
  } else if (index < list->rowCount()) {
    list->removeRow(index);
  }
}

int InsertItem_SuperListboxEx(SuperList* list, int index, int, int, int height) {
  if (!list) return -1;
  // A negative index or one past the end appends: with 5 rows, index 9 inserts row 5. A height of
  // 0 or less gives 30.
  const int row = (index < 0 || index > list->rowCount()) ? list->rowCount() : index;
  list->insertRow(row);
  list->setRowHeight(row, height > 0 ? height : 30);
  return row;
}

void SetItemTitle_SuperListboxEx(SuperList* list, int row, int column, const QString& title) {
  if (!InRange(list, row, column)) return;
  QTableWidgetItem* item = Cell(list, row, column);
  item->setText(title);
  item->setToolTip(PlainToolTip(title));
}

void SetItemIco_SuperListboxEx(SuperList* list, int row, int column, const QByteArray& imageBytes) {
  if (!InRange(list, row, column)) return;
  QTableWidgetItem* item = Cell(list, row, column);
  // The bytes are stored even when they cannot be decoded, so GetItemIco reads back exactly what
  // was set. A null pixmap clears the decoration, and the delegate then paints the cell normally.
  item->setData(kBytesRole, imageBytes);
  const QPixmap pm = list->CellPicture(imageBytes);
  item->setData(Qt::DecorationRole, pm.isNull() ? QVariant() : QVariant(pm));
}

QPixmap SuperList::CellPicture(const QByteArray& imageBytes) {
  const auto found = pictures_.constFind(imageBytes);
  if (found != pictures_.constEnd()) return found.value();
  // A list shows a few weather kinds; a stream of distinct pictures must not grow the cache without end.
  if (pictures_.size() >= 32) pictures_.clear();
  QPixmap pm;
  const QImage image = DecodePicture(imageBytes);
  if (!image.isNull()) {
    const qreal dpr = devicePixelRatioF();
    // Scaled in device pixels: at ratio 1.5 the side is qRound(34.5) = 35. KeepAspectRatio fits
    // the picture inside that square, and the ratio set below makes it draw at 23 logical pixels.
    const int side = qRound(kIconSize * dpr);
    pm = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(dpr);
  }
  // Bytes that do not decode are cached as a null pixmap, so they are not decoded again.
  pictures_.insert(imageBytes, pm);
  return pm;
}

QString GetItemTitle_SuperListboxEx(SuperList* list, int row, int column) {
  if (!InRange(list, row, column)) return {};
  const QTableWidgetItem* item = list->item(row, column);
  return item ? item->text() : QString();
}

QByteArray GetItemIco_SuperListboxEx(SuperList* list, int row, int column) {
  if (!InRange(list, row, column)) return {};
  const QTableWidgetItem* item = list->item(row, column);
  return item ? item->data(kBytesRole).toByteArray() : QByteArray();
}

int GetItemCount_SuperListboxEx(SuperList* list) { return list ? list->rowCount() : 0; }

}  // namespace nubivex::ui
