#pragma once
// The city code page: the search box with its grey hint, the search on a worker, the result list, and the
// code box whose text is saved as the city code (key Code) for the next start. Each time the user opens the
// page, the code box shows the chosen code (Code as saved, which the next start uses); coming back from a
// search keeps whatever the box holds. UI thread only.
#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "app/background.h"
#include "app/main_window.h"
#include "app/weather_source.h"
#include "settings/settings_file.h"
#include "weather/fetchers.h"
#include "weather/parsers.h"

namespace nubivex {

class CitySearchPage : public QObject {
  Q_OBJECT
 public:
  static inline const QString kSearchHintText = QStringLiteral("在此处输入您所在的城市或地区名称");

  // `source` is read at every search; it and the window must outlive this object. The running program keeps
  // its city: a confirmed code goes to `settings` only.
  CitySearchPage(MainWindow& window, const WeatherSource& source, SettingsFile settings, QObject* parent = nullptr);

  // The search box shows the grey hint: its text is exactly the hint and its colour the hint colour.
  bool SearchBoxInHint() const;
  // Focus event of 编辑框EX1: `gained` non-zero on gain, zero on loss.
  void OnSearchBoxFocus(int gained);
  void OnSearchBoxKey(Qt::Key key);
  // Search button or Enter: nothing in the hint state; else the loading page and a search on a worker. A search
  // started while one still runs is ignored.
  void StartCitySearch();
  bool SearchRunning() const { return searching_; }
  // A result row chosen (double click, or Enter on the current row): its code goes to the code box.
  void OnResultDoubleClicked(int row);
  // 按钮EX7, or Enter in the code box: stores the code box's text as "Code" for the next start; a blank box
  // does nothing.
  void OnConfirmCode();
  // The page became the current one: a search coming back to it changes nothing.
  void OnPageOpened();

 signals:
  // The result list has been rebuilt and the city code page shown again; rows is -1 when the search failed
  // (the list then kept its rows and a box said why).
  void searchShown(int rows);

 private:
  struct FoundPlaces {
    std::vector<CityMatch> Matches;
    DocumentResult Result;
  };
  void ShowSearchResults(const std::vector<CityMatch>& matches, const DocumentResult& result);
  // Connects the page's controls, once they exist.
  void WireControls();
  // The page's controls; asking builds the page if it is not built yet.
  const CityPage& Controls() const { return window_.City(); }
  MainWindow& window_;
  const WeatherSource& source_;
  SettingsFile settings_;
  bool searching_ = false;
  BackgroundReceiver receiver_;  // last: detached first, so no late result reaches a half-destroyed object
};

}  // namespace nubivex
