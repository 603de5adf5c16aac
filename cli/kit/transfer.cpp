#include "transfer.h"

#include "kitconnection.h"

Transfer::Transfer(KitConnection *kit, const QString &label, qint64 total, bool showProgress)
    : m_kit(kit)
    , m_bar(label, total, showProgress)
{
    const qint64 before = kit->bytesSent();
    m_progress = QObject::connect(kit, &KitConnection::progress,
                                  [this, before](qint64 sent) { m_bar.update(sent - before); });
}

Transfer::~Transfer()
{
    // The bar ends itself.
    QObject::disconnect(m_progress);
}

bool Transfer::send(const QByteArray &bytes)
{
    if (m_kit->isLost())
        return false;
    m_kit->send(bytes);
    // Let the bytes move and the bar follow.
    m_kit->processEvents();
    return !m_kit->isLost();
}

bool Transfer::waitUntilSent()
{
    const bool sent = m_kit->waitUntilSent();
    QObject::disconnect(m_progress);
    m_bar.finish();
    return sent;
}
