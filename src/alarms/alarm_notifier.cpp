#include "alarms/alarm_notifier.h"

#include <QTimer>

#include <algorithm>

#include "text/pattern_watch.h"
#include "text/text.h"
#include "ui/message_box.h"

namespace nubivex::alarms {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

AlarmNotifier::AlarmNotifier(QWidget& owner, std::function<PopupOptions()> options, QObject* parent)
    : QObject(parent), owner_(owner), options_(std::move(options)) {}

AlarmNotifier::~AlarmNotifier() {
  queue_.clear();
  if (AlarmPopup* p = current_.data()) {
    disconnect(p, nullptr, this, nullptr);
    delete p;
  }
}

int AlarmNotifier::Waiting() const {
  return static_cast<int>(std::count_if(queue_.begin(), queue_.end(), [](const Entry& e) { return !e.countMark; }));
}

std::int32_t AlarmNotifier::AlarmPass(const AlarmTable& current) {
  AlarmBookkeeping& st = st_;
  const AlarmTable alarms = current;  // a refresh may replace the table while pop-ups wait
  const auto n = static_cast<std::int32_t>(alarms.Title.size());
  const std::size_t details = std::min(alarms.Detail.size(), alarms.Title.size());

  // NotifiedAlarmDetails is watched for this pass's details in one scan instead of one search per alarm: a
  // refresh with thousands of alarms must not cost the square of their number on the UI thread.
  PatternWatch shown(std::vector<std::string>(alarms.Detail.begin(), alarms.Detail.begin() + details),
                     st.NotifiedAlarmDetails);
  const auto seen = [&](std::size_t i) {
    return alarms.Detail[i].empty() ? st.NotifiedEmptyDetailTitles.count(alarms.Title[i]) > 0 : shown.Seen(i);
  };
  bool anyNew = false;
  for (std::size_t i = 0; i < details && !anyNew; ++i) anyNew = !seen(i);
  if (st.NotifiedAlarmCount >= n && !anyNew) return n;

  for (std::size_t i = 0; i < details; ++i) {
    if (seen(i)) continue;
    // Recorded before it shows, so a pass that starts meanwhile does not queue it again.
    if (alarms.Detail[i].empty()) {
      st.NotifiedEmptyDetailTitles.insert(alarms.Title[i]);
    } else {
      shown.Append(alarms.Detail[i]);
      st.NotifiedAlarmDetails += alarms.Detail[i];
    }
    queue_.push_back({false, 0, alarms.Title[i], alarms.Detail[i]});
  }
  queue_.push_back({true, n, {}, {}});
  if (current_.isNull()) ShowNext();
  return n;
}

void AlarmNotifier::ShowNext() {
  if (!current_.isNull()) return;
  while (!queue_.empty()) {
    Entry e = std::move(queue_.front());
    queue_.pop_front();
    AlarmBookkeeping& st = st_;
    if (e.countMark) {
      st.NotifiedAlarmCount = std::max(st.NotifiedAlarmCount, e.count);
      continue;
    }
    st.PopupTitle = e.title;
    st.PopupDetail = e.detail;
    auto* popup = new AlarmPopup(Q(st.PopupTitle), Q(st.PopupDetail), options_());
    current_ = popup;
    // The next one once this one is gone; queued, so the window is wholly destroyed first.
    connect(popup, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &AlarmNotifier::ShowNext); });
    popup->show();
    emit popupShown(popup);
    return;
  }
  emit passesFinished();
}

void AlarmNotifier::ShowAlarmDetails(const AlarmTable& current) {
  const AlarmTable alarms = current;  // a refresh during a box must not change what the next box shows
  const std::size_t n = std::min({alarms.Detail.size(), alarms.Title.size(), alarms.Level.size(), alarms.Kind.size()});
  for (std::size_t i = 0; i < n; ++i) {
    ui::MessageBox(Q(alarms.Detail[i]), {ui::MessageBoxChoice::Ok, ui::MessageBoxIcon::Exclamation},
                   Q("【" + alarms.Level[i] + "】" + alarms.Kind[i]), &owner_);
  }
}

}  // namespace nubivex::alarms
