/*
 * Polls with single-shot timers until a message box is the active modal widget, hands it to a
 * callback, and presses a button by its exact text.
 */
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace MessageBoxes {

void onNext(QObject *context, int delayMs, const std::function<void(QMessageBox *)> &answer)
{
    // The copying capture keeps `answer` alive between polls; destroying `context` ends them.
    QTimer::singleShot(delayMs, context, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            onNext(context, delayMs, answer);
            return;
        }
        answer(box);
    });
}

void click(QMessageBox *box, const QString &buttonText)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == buttonText) {
            button->click();
            return;
        }
    }
    if (!box->buttons().isEmpty())
        box->buttons().first()->click();
}

} // namespace MessageBoxes
