#ifndef MESSAGEBOXES_H
#define MESSAGEBOXES_H

#include <QString>

#include <functional>

class QMessageBox;
class QObject;

// Message boxes run their own event loop, so tests answer them from a timer.
namespace MessageBoxes {

// Calls `answer` with the next message box once it is the active modal
// widget, looking again every `delayMs` until one is.
void onNext(QObject *context, int delayMs, const std::function<void(QMessageBox *)> &answer);

// Clicks the button with this text, else the first one: never leave a box
// open, the test would wait on it for ever.
void click(QMessageBox *box, const QString &buttonText);

} // namespace MessageBoxes

#endif // MESSAGEBOXES_H
