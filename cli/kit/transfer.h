#ifndef TRANSFER_H
#define TRANSFER_H

#include "progressbar.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

class KitConnection;

// A run of writes to the kit with one progress bar for all of them: sent
// write by write, so that the bar moves while later pictures are still being
// prepared, then waited for until every byte has left.
class Transfer
{
public:
    Transfer(KitConnection *kit, const QString &label, qint64 total, bool showProgress);
    ~Transfer();

    // Hands the bytes to the port; false once the kit is lost.
    bool send(const QByteArray &bytes);
    // True when every byte sent has left the port.
    bool waitUntilSent();

private:
    KitConnection *m_kit;
    ProgressBar m_bar;
    QMetaObject::Connection m_progress;
};

#endif // TRANSFER_H
