#include "app/city_search_page.h"

#include "app/main_window.h"
#include "settings/settings.h"
#include "text/text.h"
#include "ui/message_box.h"
#include "ui/widgets.h"
#include "weather/fetchers.h"

namespace nubivex {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

constexpr int kLoadingPage = 0;
constexpr int kCityCodePage = 7;
constexpr int kEnterKey = 13;

// Blank: nothing but ASCII and full-width spaces (tabs and line breaks are text).
bool IsBlank(const QString& text) { return TextRemoveSpaces(S(text)).empty(); }

}  // namespace

template <typename T>
T* CitySearchPage::Control(const char* name) const {
  return ui::FormControl<T>(window_, name);
}

CitySearchPage::CitySearchPage(MainWindow& window, std::function<ServiceHosts()> hosts, QObject* parent)
    : QObject(parent), window_(window), hosts_(std::move(hosts)) {
  auto* words = Control<ui::EditBox>("编辑框EX1");
  connect(words, &ui::EditBox::focusChanged, this, &CitySearchPage::OnSearchBoxFocus);
  connect(words, &ui::EditBox::keyPressed, this, &CitySearchPage::OnSearchBoxKey);
  auto* search = Control<ui::Button>("超级按钮EX2");
  // A click on the search button must not take the focus from the search box: losing it would bring the hint
  // back into a box the user has just emptied, and the search would then not run. Tab still reaches it.
  search->setFocusPolicy(Qt::TabFocus);
  connect(search, &ui::Button::clicked, this, &CitySearchPage::StartCitySearch);
  connect(Control<ui::SuperList>("超级列表框EX_城市搜索"), &ui::SuperList::rowDoubleClicked, this,
          &CitySearchPage::OnResultDoubleClicked);
  connect(Control<ui::Button>("按钮EX7"), &ui::Button::clicked, this, &CitySearchPage::OnConfirmCode);
}

bool CitySearchPage::SearchBoxInHint() const {
  const auto* words = Control<ui::EditBox>("编辑框EX1");
  return words->Text() == kSearchHintText && words->TextColor() == ui::EditBox::kHintColor;
}

void CitySearchPage::OnSearchBoxFocus(int gained) {
  auto* words = Control<ui::EditBox>("编辑框EX1");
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

void CitySearchPage::OnSearchBoxKey(int keyCode) {
  if (keyCode == kEnterKey) StartCitySearch();
}

void CitySearchPage::StartCitySearch() {
  if (SearchBoxInHint()) return;
  if (searching_) return;
  searching_ = true;
  // The words go out exactly as typed, not trimmed. They are read before the page changes: hiding the page
  // takes the focus from the box, and a blank box then gets its hint back.
  const std::string words = S(Control<ui::EditBox>("编辑框EX1")->Text());
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(kLoadingPage);
  receiver_.Run([hosts = hosts_(), words] { return SearchCities(hosts, words); },
                [this](const std::vector<CityMatch>& matches) { ShowSearchResults(matches); });
}

void CitySearchPage::ShowSearchResults(const std::vector<CityMatch>& matches) {
  // No message whatever came back: an empty list on the city code page is the answer.
  auto* list = Control<ui::SuperList>("超级列表框EX_城市搜索");
  ui::DeleteItem_SuperListboxEx(list, -1);
  for (const CityMatch& m : matches) {
    const int row = ui::InsertItem_SuperListboxEx(list, -1, 1, 0, 30);
    ui::SetItemTitle_SuperListboxEx(list, row, 0, Q(m.name));
    ui::SetItemTitle_SuperListboxEx(list, row, 1, Q(m.code));
  }
  Control<ui::PageControl>("选择夹EX1")->SetCurrentPage(kCityCodePage);
  searching_ = false;
  emit searchShown(ui::GetItemCount_SuperListboxEx(list));
}

void CitySearchPage::OnResultDoubleClicked(int row) {
  auto* list = Control<ui::SuperList>("超级列表框EX_城市搜索");
  Control<ui::EditBox>("编辑框EX2")->SetText(ui::GetItemTitle_SuperListboxEx(list, row, 1));
}

void CitySearchPage::OnConfirmCode() {
  const QString code = Control<ui::EditBox>("编辑框EX2")->Text();
  if (IsBlank(code)) return;
  // Stored as typed: the spaces only decide whether there is anything to store.
  WriteSetting("Code", S(code));
  ui::MessageBox(QStringLiteral("代码保存完成，重启软件查看效果~"), 0, QStringLiteral("Nubivex"), &window_);
}

}  // namespace nubivex
