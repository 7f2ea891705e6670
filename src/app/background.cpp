/*
 * Delivers worker results to the UI thread through a mailbox shared by the receiver and its
 * detached workers; the receiver clears the mailbox's target on destruction, so later results are
 * dropped.
 */
#include "app/background.h"

#include <QMetaObject>

namespace nubivex {

std::atomic<int> BackgroundReceiver::inFlight_{0};

BackgroundReceiver::BackgroundReceiver() : mailbox_(std::make_shared<Mailbox>()) { mailbox_->target = this; }

BackgroundReceiver::~BackgroundReceiver() {
  // The lock waits out any Post already underway, so once the destructor returns no worker can
  // queue a call to this object.
  std::lock_guard lock(mailbox_->mutex);
  mailbox_->target = nullptr;
}

void BackgroundReceiver::Mailbox::Post(std::function<void()> onUiThread) {
  std::lock_guard lock(mutex);
  if (target == nullptr) return;
  QMetaObject::invokeMethod(target, std::move(onUiThread), Qt::QueuedConnection);
}

int BackgroundReceiver::JobsInFlight() { return inFlight_.load(); }

}  // namespace nubivex
