#pragma once
// The alarm pass and the alarm detail boxes of the main window.
//
// The pass runs on the UI thread as a queue: every alarm whose detail was not shown yet in this run gets a
// pop-up, one at a time, the next when the previous one is gone. A pass started while pop-ups are still
// waiting only adds its new alarms to the queue. An alarm pops up even when the alarm count did not grow:
// what counts is whether its detail was shown. An alarm without detail is known by its title instead, so it
// too pops up once per run.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_set>

#include "alarms/alarm_popup.h"
#include "weather/records.h"

namespace nubivex::alarms {

// What the passes of this run have done: which alarms were counted and which details were shown, and the
// alarm being popped up now. Owned by the notifier; the program reads NotifiedAlarmCount from AlaR at start.
struct AlarmBookkeeping {
  std::int32_t NotifiedAlarmCount = 0;
  std::string NotifiedAlarmDetails;
  // Titles of the alarms without detail that were popped up. An empty detail cannot be told apart inside
  // NotifiedAlarmDetails: an empty text holds none, any other text holds it.
  std::unordered_set<std::string> NotifiedEmptyDetailTitles;
  std::string PopupTitle;
  std::string PopupDetail;
};

class AlarmNotifier : public QObject {
  Q_OBJECT
 public:
  // owner owns the detail boxes; `options` is asked once for every new pop-up.
  AlarmNotifier(QWidget& owner, std::function<PopupOptions()> options, QObject* parent = nullptr);
  ~AlarmNotifier() override;

  // Queues a pop-up for every alarm of `current` (copied) whose detail is not in NotifiedAlarmDetails,
  // appending each detail there at once; an alarm with an empty detail instead when its title is not in
  // NotifiedEmptyDetailTitles, adding the title there at once. NotifiedAlarmCount becomes the larger of itself and the
  // number of alarms when this pass's last pop-up is gone. Returns that number of alarms.
  std::int32_t AlarmPass(const AlarmTable& current);

  // One box per alarm of `current`, one after another: its detail, titled "【level】kind", owned by the owner.
  void ShowAlarmDetails(const AlarmTable& current);

  AlarmBookkeeping& Bookkeeping() { return st_; }
  const AlarmBookkeeping& Bookkeeping() const { return st_; }

  // The pop-up shown now (null when none), and how many wait behind it.
  AlarmPopup* CurrentPopup() const { return current_.data(); }
  int Waiting() const;
  // No pop-up shown and nothing queued, every pass's count recorded.
  bool Idle() const { return current_.isNull() && queue_.empty(); }

 signals:
  void popupShown(nubivex::alarms::AlarmPopup* popup);
  // The queue ran empty: every pop-up of every pass is gone.
  void passesFinished();

 private:
  struct Entry {
    bool countMark = false;  // not a pop-up: the end of one pass, with its alarm count
    std::int32_t count = 0;
    std::string title;
    std::string detail;
  };
  void ShowNext();

  QWidget& owner_;
  std::function<PopupOptions()> options_;
  AlarmBookkeeping st_;
  std::deque<Entry> queue_;
  QPointer<AlarmPopup> current_;
};

}  // namespace nubivex::alarms
