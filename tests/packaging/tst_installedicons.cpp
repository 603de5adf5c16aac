#include <QtTest>

#include <QImageReader>
#include <QXmlStreamReader>

// The controller's icon as installed into the icon theme: a PNG of every size
// that desktops look up, each a hard-edged drawing at its own pixels, the
// largest one the window's icon, and a scalable SVG that parses as SVG.
class TestInstalledIcons : public QObject
{
    Q_OBJECT

private slots:
    void png_data();
    void png();
    void largestIsTheWindowIcon();
    void svg();

private:
    QString themeFile(const QString &size, const QString &extension) const
    {
        return QStringLiteral(ICON_THEME_PATH "/%1/apps/" APP_ID ".%2").arg(size, extension);
    }
};

void TestInstalledIcons::png_data()
{
    QTest::addColumn<int>("size");
    const QStringList sizes = QStringLiteral(ICON_SIZES).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(!sizes.isEmpty());
    for (const QString &size : sizes)
        QTest::newRow(qPrintable(size)) << size.toInt();
}

void TestInstalledIcons::png()
{
    QFETCH(int, size);
    const QString path = themeFile(QStringLiteral("%1x%1").arg(size), QStringLiteral("png"));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage loaded = reader.read();
    QVERIFY2(!loaded.isNull(), qPrintable(path + QStringLiteral(": ") + reader.errorString()));
    QVERIFY(loaded.hasAlphaChannel());
    QCOMPARE(loaded.size(), QSize(size, size));

    // Black and white on a transparent square: no blurred edge at any size.
    const QImage icon = loaded.convertToFormat(QImage::Format_ARGB32);
    for (const QPoint &corner : {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
    int black = 0;
    int white = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            const QString where = QStringLiteral("pixel (%1, %2) is #%3").arg(x).arg(y).arg(pixel, 8, 16, QLatin1Char('0'));
            QVERIFY2(pixel == qRgba(0, 0, 0, 255) || pixel == qRgba(255, 255, 255, 255), qPrintable(where));
            ++(pixel == qRgba(0, 0, 0, 255) ? black : white);
        }
    }
    // The mark fills much of the square at every size, with its white outline.
    QVERIFY2(black > size * size / 5, qPrintable(QString::number(black)));
    QVERIFY2(white > 0, qPrintable(QString::number(white)));
}

void TestInstalledIcons::largestIsTheWindowIcon()
{
    const QImage window(QStringLiteral(WINDOW_ICON_PATH));
    QVERIFY(!window.isNull());
    const int size = window.width();
    const QImage installed(themeFile(QStringLiteral("%1x%1").arg(size), QStringLiteral("png")));
    QVERIFY2(!installed.isNull(), "the theme has no icon of the window icon's size");
    QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32), window.convertToFormat(QImage::Format_ARGB32));
}

void TestInstalledIcons::svg()
{
    QFile file(themeFile(QStringLiteral("scalable"), QStringLiteral("svg")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QXmlStreamReader xml(&file);
    const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");

    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("svg"));
    QCOMPARE(xml.namespaceUri(), svgNamespace);
    // A square view box, for a square icon.
    const QStringList box = xml.attributes().value(QLatin1String("viewBox")).toString().split(QLatin1Char(' '));
    QCOMPARE(box.size(), 4);
    const QRectF viewBox(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
    QVERIFY(viewBox.width() > 0);
    QCOMPARE(viewBox.width(), viewBox.height());

    // Paths whose data is commands and numbers, every point inside the view box.
    // \G holds each match to the offset it is asked at.
    const QRegularExpression token(QStringLiteral("\\G\\s*([MLCZ]|-?[0-9]+(?:\\.[0-9]+)?)"));
    int paths = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        QCOMPARE(xml.namespaceUri(), svgNamespace);
        if (xml.name() != QLatin1String("path"))
            continue;
        ++paths;
        const QString data = xml.attributes().value(QLatin1String("d")).toString();
        QVERIFY(data.startsWith(QLatin1Char('M')));
        QList<qreal> numbers;
        int at = 0;
        while (at < data.size()) {
            const QRegularExpressionMatch match = token.match(data, at);
            QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("path data at %1: ").arg(at) + data.mid(at, 20)));
            bool isNumber = false;
            const qreal value = match.captured(1).toDouble(&isNumber);
            if (isNumber)
                numbers.append(value);
            at += match.capturedLength();
        }
        QVERIFY(!numbers.isEmpty());
        QCOMPARE(numbers.size() % 2, 0);
        for (int i = 0; i < numbers.size(); i += 2)
            QVERIFY2(viewBox.contains(numbers[i], numbers[i + 1]),
                     qPrintable(QStringLiteral("(%1, %2)").arg(numbers[i]).arg(numbers[i + 1])));
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The halo, the mark and the vein.
    QCOMPARE(paths, 3);
}

QTEST_GUILESS_MAIN(TestInstalledIcons)
#include "tst_installedicons.moc"
