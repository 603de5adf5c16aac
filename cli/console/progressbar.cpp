/*
 * Draws the bar by rewriting one line on standard error. The constructor draws it empty, update()
 * redraws it when the progress reaches another thousandth, and finish() ends the line once,
 * whether called directly or by the destructor.
 */
#include "progressbar.h"

namespace {

constexpr int BarWidth = 30;

} // namespace

// A total of at least 1 keeps the divisions below from dividing by zero.
ProgressBar::ProgressBar(const QString &label, qint64 total, bool enabled)
    : m_label(label)
    , m_total(qMax<qint64>(total, 1))
    , m_shown(enabled)
{
    if (m_shown)
        draw(0);
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update(qint64 sent)
{
    if (!m_shown || m_finished)
        return;
    // Beyond the total, the padding in draw() would get a negative length.
    sent = qBound<qint64>(0, sent, m_total);
    // Redraw only when the figure on screen changes.
    if (int(sent * 1000 / m_total) == m_lastPermille)
        return;
    draw(sent);
}

void ProgressBar::finish()
{
    if (!m_shown || m_finished)
        return;
    m_finished = true;
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ProgressBar::draw(qint64 sent)
{
    // Integer division rounds down: 500 of 2000 bytes is 250 thousandths, 7 of 30 marks and 25%.
    m_lastPermille = int(sent * 1000 / m_total);
    const int filled = int(sent * BarWidth / m_total);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char(' '));
    const QString line = QStringLiteral("\r%1 [%2] %3% (%4 of %5 bytes)")
                                 .arg(m_label, bar)
                                 .arg(m_lastPermille / 10, 3)
                                 .arg(sent)
                                 .arg(m_total);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}
