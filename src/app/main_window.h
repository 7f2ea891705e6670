#pragma once
// The program's only main window: the form with every control under its form name (objectName), the eight
// pages of 选择夹EX1 and the page buttons with their marker glide. Program logic (start-up state, refresh,
// forecasts, search, preferences) lives elsewhere and finds the controls with findChild<T*>("<form name>").
#include <QTimer>

#include "ui/skin_window.h"
#include "ui/widgets.h"

namespace nubivex {

class MainWindow : public ui::SkinWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 777;
  static constexpr int kHeight = 430;
  static constexpr int kPageCount = 8;

  explicit MainWindow(QWidget* parent = nullptr);
  // Shows the window and brings it to the front (a second copy of the program asks for this).
  void BringToFront();

  ui::PageControl* Pages() const { return pages_; }
  ui::Panel* Marker() const { return marker_; }
  QTimer* RefreshTimer() const { return refreshTimer_; }

 protected:
  // A close asked by the desktop (Alt+F4, the task bar's menu) does what the close button 按钮EX2 does, so
  // the configured exit behaviour applies; a close asked by the program itself just closes.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWindowControls();
  void BuildLoadingPage(QWidget* page);
  void BuildMainPage(QWidget* page);
  void BuildForecastPage(QWidget* page, const QString& listName, QRect listRect, const QString& labelName,
                         QRect labelRect, const QString& labelText, const QString& backName);
  void BuildSettingsPage(QWidget* page);
  void BuildAboutPage(QWidget* page);
  void BuildCityPage(QWidget* page);
  // A page button: the marker glides from where it is now to the button, and the page changes at once.
  void ConnectPageButton(ui::Button* button, int page);

  ui::PageControl* pages_ = nullptr;
  ui::Panel* marker_ = nullptr;
  QTimer* refreshTimer_ = nullptr;
};

}  // namespace nubivex
