#pragma once
// Runs a job on a worker thread and hands its finished result to the UI thread. Workers never touch controls or
// the program's state; they return a record, and `done` runs on the UI thread with it.
//
// Workers are not waited for (a fetch may sit in a 15-second time-out): when the receiver goes away while a job
// still runs, its result is dropped. The receiver detaches itself under a lock before it is destroyed, so a late
// worker can never post to a dead object.
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace nubivex {

class BackgroundReceiver : public QObject {
 public:
  BackgroundReceiver();
  ~BackgroundReceiver() override;

  // Jobs of any receiver that have started and not yet finished; the entry ends the process quickly when some
  // are still stuck in the network at exit.
  static int JobsInFlight();

  template <typename Work, typename Done>
  void Run(Work work, Done done) {
    ++inFlight_;
    std::thread([mailbox = mailbox_, work = std::move(work), done = std::move(done)]() mutable {
      auto result = std::make_shared<decltype(work())>(work());
      mailbox->Post([done = std::move(done), result]() mutable { done(std::move(*result)); });
      --inFlight_;
    }).detach();
  }

 private:
  struct Mailbox {
    std::mutex mutex;
    QObject* target = nullptr;
    void Post(std::function<void()> onUiThread);
  };
  std::shared_ptr<Mailbox> mailbox_;
  static std::atomic<int> inFlight_;
};

}  // namespace nubivex
