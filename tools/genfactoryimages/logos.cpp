/*
 * Draws one logo in three ink schemes: black on white, white on black, and in colour. The three
 * entry points differ just in the inks they hand to one shared routine. That routine measures both
 * words first, works out the height of the whole block, then paints from the top down, moving
 * `top` past each finished part. Sizes derive from the scene's width and height, so no panel
 * geometry is built in.
 */
#include "pictures.h"

#include <QFontMetricsF>

namespace {

// Filled by position in the calls below, so a moved or inserted field must be matched in the three
// colour lists. A field left off the end keeps its default, as rainbowRule does.
struct LogoInks
{
    QColor background;
    QColor crescent;
    QColor petal;
    QColor vein;
    QColor word;
    QColor subWord;
    bool rainbowRule = false;
};

// The mark above the "ORVA" wordmark, a rule and "Pelta", centred as one block.
void drawLogoBlock(QPainter &painter, const Scene &scene, const LogoInks &inks)
{
    painter.fillRect(scene.rect(), inks.background);

    const qreal w = scene.w;
    const qreal h = scene.h;
    // Width limits tall panels and height the squarer ones: 240x400 gives min(148.8, 168) = 148.8,
    // while 176x176 gives min(109.12, 73.92) = 73.92.
    const qreal markSide = qMin(w * 0.62, h * 0.42);

    const QString word = QStringLiteral("ORVA");
    QFont wordFont = fitFont(Face::SansBold, word, w * 0.8, int(qMin(w * 0.3, h * 0.17)));
    wordFont.setLetterSpacing(QFont::PercentageSpacing, 108);
    // Measured after the letter spacing is set, so the spread-out word is the one being centred.
    const QRectF wordInk = QFontMetricsF(wordFont).tightBoundingRect(word);

    const QString subWord = QStringLiteral("Pelta");
    const QFont subFont = fitFont(Face::Serif, subWord, w * 0.5, int(wordInk.height() * 0.75));
    const QRectF subInk = QFontMetricsF(subFont).tightBoundingRect(subWord);

    const qreal gap = qMax(4.0, h * 0.035);
    const qreal ruleHeight = qMax(2.0, qRound(h * 0.008) * 1.0);
    const qreal blockHeight = markSide + gap * 1.3 + wordInk.height() + gap + ruleHeight + gap + subInk.height();
    qreal top = qRound((h - blockHeight) / 2 - h * 0.02);

    const QRectF markBox((w - markSide) / 2, top, markSide, markSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inks.crescent);
    painter.drawPath(logoCrescent(markBox));
    painter.setBrush(inks.petal);
    painter.drawPath(logoPetal(markBox));
    painter.setPen(hardPen(inks.vein, qMax(1.0, qRound(markSide * 0.035) * 1.0)));
    painter.drawLine(logoVein(markBox));
    top += markSide + gap * 1.3;

    painter.setFont(wordFont);
    painter.setPen(inks.word);
    // drawText takes a baseline point, so the ink rectangle's own left and top are subtracted to
    // place the visible letters rather than the font's line box.
    painter.drawText(QPointF((w - wordInk.width()) / 2 - wordInk.left(), top - wordInk.top()), word);
    top += wordInk.height() + gap;

    const qreal ruleWidth = qMax(wordInk.width(), subInk.width());
    const QRectF rule((w - ruleWidth) / 2, top, ruleWidth, ruleHeight);
    if (inks.rainbowRule) {
        const QColor colours[] = {ink::red, ink::yellow, ink::green, ink::cyan, ink::blue, ink::magenta};
        const int count = int(sizeof(colours) / sizeof(colours[0]));
        for (int i = 0; i < count; ++i) {
            // Neighbouring stripes round the same edge value, so they meet without a gap or an
            // overlap.
            const qreal x0 = qRound(rule.left() + rule.width() * i / count);
            const qreal x1 = qRound(rule.left() + rule.width() * (i + 1) / count);
            painter.fillRect(QRectF(x0, rule.top(), x1 - x0, rule.height() * 2), colours[i]);
        }
        // The stripes are twice as high as the plain rule; this extra step keeps the lower word
        // clear of them.
        top += ruleHeight;
    } else {
        painter.fillRect(rule, inks.word);
    }
    top += ruleHeight + gap;

    painter.setFont(subFont);
    painter.setPen(inks.subWord);
    painter.drawText(QPointF((w - subInk.width()) / 2 - subInk.left(), top - subInk.top()), subWord);
}

} // namespace

void drawLogo(QPainter &painter, const Scene &scene)
{
    drawLogoBlock(painter, scene, {ink::white, ink::black, ink::black, ink::white, ink::black, ink::black});
}

void drawLogoInverse(QPainter &painter, const Scene &scene)
{
    drawLogoBlock(painter, scene, {ink::black, ink::white, ink::white, ink::black, ink::white, ink::white});
}

void drawLogoColour(QPainter &painter, const Scene &scene)
{
    LogoInks inks{ink::white, ink::blue, ink::red, ink::yellow, ink::blue, ink::magenta};
    inks.rainbowRule = true;
    drawLogoBlock(painter, scene, inks);
}
