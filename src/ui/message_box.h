#pragma once
// Message boxes with the Windows style flags the program passes, and a seam that lets tests answer them.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace nubivex::ui {

// The buttons a box offers and the icon it shows. Their values are the Windows style flags (the low four bits
// the buttons, the next ones the icon), which the numeric interface below and the test seam carry.
enum class MessageBoxChoice { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MessageBoxIcon { None = 0, Error = 16, Question = 32, Exclamation = 48, Information = 64 };

struct MessageBoxStyle {
  constexpr MessageBoxStyle(MessageBoxChoice buttons = MessageBoxChoice::Ok, MessageBoxIcon icon = MessageBoxIcon::None)
      : Buttons(buttons), Icon(icon) {}
  constexpr int Flags() const { return static_cast<int>(Buttons) | static_cast<int>(Icon); }
  MessageBoxChoice Buttons;
  MessageBoxIcon Icon;
};

// The button that ended a box.
enum class MessageBoxAnswer { Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };
enum MessageBoxResult { kMbOk = 0, kMbCancel = 1, kMbAbort = 2, kMbRetry = 3, kMbIgnore = 4, kMbYes = 5, kMbNo = 6 };

// The title a box gets when the caller gives none.
inline const QString kDefaultMessageBoxTitle = QStringLiteral("信息：");

// Shows a modal box in the program's own colours and button look (the same on light and dark desktops), wide
// enough for its title, and returns the button: 0 OK, 1 Cancel (also when a box with a Cancel
// button is closed), 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No. Closing a Yes/No box gives No, an OK box OK.
// "\r\n" in the text is a line break. Called from another thread, the box is shown on the UI thread while the
// caller waits for the answer.
MessageBoxAnswer MessageBox(const QString& text, MessageBoxStyle style, const QString& title = {},
                            QWidget* owner = nullptr);
// The same with the style as flags and the answer as its number.
int MessageBox(const QString& text, int style, const QString& title = {}, QWidget* owner = nullptr);

// What one MessageBox call asked (title as shown, "信息：" when none was given).
struct MessageBoxCall {
  QString text;
  int style = 0;
  QString title;
};

// Test seam: while a responder is set, MessageBox shows nothing, records the call and returns the
// responder's answer. Pass an empty function to show real boxes again.
using MessageBoxResponder = std::function<int(const QString& text, int style, const QString& title)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
// The calls recorded while a responder was set, oldest first.
QList<MessageBoxCall> MessageBoxLog();
void ClearMessageBoxLog();

// The buttons a style shows, as results (for example {5, 6, 1} for style 3), in order.
QList<int> MessageBoxButtons(int style);

}  // namespace nubivex::ui
