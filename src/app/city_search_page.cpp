#include "app/city_search_page.h"

#include "weather/presentation.h"

#include "text/text.h"
#include "ui/message_box.h"
#include "ui/widgets.h"
#include "weather/fetchers.h"
#include "weather/presentation.h"

namespace nubivex {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Blank: nothing but ASCII and full-width spaces (tabs and line breaks are text).
bool IsBlank(const QString& text) { return TextRemoveSpaces(S(text)).empty(); }

}  // namespace

CitySearchPage::CitySearchPage(MainWindow& window, const WeatherSource& source, SettingsFile settings, QObject* parent)
    : QObject(parent), window_(window), source_(source), settings_(std::move(settings)) {
  connect(window_.Pages(), &QStackedWidget::currentChanged, this, [this](int page) {
    if (page == static_cast<int>(Page::CityCode)) OnPageOpened();
  });
  // The page is built when first shown (MainWindow::City); its controls are wired then.
  window_.WhenBuilt(Page::CityCode, this, [this] { WireControls(); });
}

void CitySearchPage::WireControls() {
  connect(Controls().Words, &ui::EditBox::focusChanged, this, &CitySearchPage::OnSearchBoxFocus);
  connect(Controls().Words, &ui::EditBox::keyPressed, this, &CitySearchPage::OnSearchBoxKey);
  // A click on the search button must not take the focus from the search box: losing it would bring the hint
  // back into a box the user has just emptied, and the search would then not run. Tab still reaches it.
  Controls().Search->setFocusPolicy(Qt::TabFocus);
  connect(Controls().Search, &ui::Button::clicked, this, &CitySearchPage::StartCitySearch);
  connect(Controls().Results, &ui::SuperList::rowChosen, this, &CitySearchPage::OnResultDoubleClicked);
  connect(Controls().Confirm, &ui::Button::clicked, this, &CitySearchPage::OnConfirmCode);
  connect(Controls().Code, &ui::EditBox::keyPressed, this, [this](Qt::Key key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Controls().Confirm->click();
  });
}

bool CitySearchPage::SearchBoxInHint() const {
  const ui::EditBox* words = Controls().Words;
  return words->Text() == kSearchHintText && words->TextColor() == ui::EditBox::kHintColor;
}

void CitySearchPage::OnSearchBoxFocus(int gained) {
  ui::EditBox* words = Controls().Words;
  if (gained != 0) {
    if (SearchBoxInHint()) {
      words->SetText(QString());
      words->SetTextColor(ui::EditBox::kNormalColor);
    }
    return;
  }
  if (IsBlank(words->Text()) && words->TextColor() == ui::EditBox::kNormalColor) {
    words->SetText(kSearchHintText);
    words->SetTextColor(ui::EditBox::kHintColor);
  }
}

void CitySearchPage::OnSearchBoxKey(Qt::Key key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) StartCitySearch();
}

void CitySearchPage::StartCitySearch() {
  if (SearchBoxInHint()) return;
  if (searching_) return;
  searching_ = true;
  // The words go out exactly as typed, not trimmed. They are read before the page changes: hiding the page
  // takes the focus from the box, and a blank box then gets its hint back.
  const std::string words = S(Controls().Words->Text());
  window_.ShowPage(Page::Loading);
  receiver_.Run(
      [hosts = source_.Hosts, words] {
        FoundPlaces found;
        found.Matches = SearchCities(hosts, words, &found.Result);
        return found;
      },
      [this](const FoundPlaces& found) { ShowSearchResults(found.Matches, found.Result); });
}

void CitySearchPage::ShowSearchResults(const std::vector<CityMatch>& matches, const DocumentResult& result) {
  ui::SuperList* list = Controls().Results;
  if (!result.Fetched()) {
    // The service could not be asked: that is no answer, so the list keeps what it had and the box says why.
    // An empty list is kept for "no place found".
    window_.ShowPage(Page::CityCode);
    searching_ = false;
    ui::MessageBox(Q(SearchFailureText(result)), {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Error},
                   QStringLiteral("Nubivex"), &window_);
    emit searchShown(-1);
    return;
  }
  // A well-formed answer, possibly without any place: the list on the city code page is the answer.
  ui::DeleteItem_SuperListboxEx(list, -1);
  for (const CityMatch& m : matches) {
    const int row = ui::InsertItem_SuperListboxEx(list, -1, 1, 0, 30);
    ui::SetItemTitle_SuperListboxEx(list, row, 0, Q(m.Name));
    ui::SetItemTitle_SuperListboxEx(list, row, 1, Q(m.Code));
  }
  window_.ShowPage(Page::CityCode);
  searching_ = false;
  emit searchShown(ui::GetItemCount_SuperListboxEx(list));
}

void CitySearchPage::OnResultDoubleClicked(int row) {
  Controls().Code->SetText(ui::GetItemTitle_SuperListboxEx(Controls().Results, row, 1));
}

void CitySearchPage::OnPageOpened() {
  if (searching_) return;
  Controls().Code->SetText(Q(settings_.ReadSetting(SettingKey::Code)));
}

void CitySearchPage::OnConfirmCode() {
  const QString code = Controls().Code->Text();
  if (IsBlank(code)) return;
  // The settings reader trims the value, so the code is judged as it will be read back at the next start; a
  // code that could move a request to another address is never stored.
  if (!IsValidCityCode(TextTrim(S(code)))) {
    ui::MessageBox(QString::fromUtf8(kInvalidCityCodeText), ui::MessageBoxStyle(ui::MessageBoxChoice::Ok,
                   ui::MessageBoxIcon::Exclamation), QStringLiteral("Nubivex"), &window_);
    return;
  }
  // Stored as typed: the spaces only decide whether there is anything to store.
  settings_.WriteSetting(SettingKey::Code, S(code));
  ui::MessageBox(QStringLiteral("代码保存完成，重启软件查看效果~"), ui::MessageBoxChoice::Ok, QStringLiteral("Nubivex"),
                 &window_);
}

}  // namespace nubivex
