// The simulated kit's window, driven by a controller session over the kit's
// pseudo-terminal: what it shows of the panel, the light and the status, the
// power-up slideshow, how the kit is held, restarting, unplugging and putting
// another panel on.

#include "imageencoder.h"
#include "panelstream.h"
#include "panelview.h"
#include "ptyserver.h"
#include "simboard.h"
#include "simkit.h"
#include "simwindow.h"
#include "tavikprotocol.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PanelStream::View)

namespace {

// Generous: only ever reached when something is broken.
constexpr int TimeoutMs = 20000;

// The first step at which the window does not fit ends the test.
#define CHECK_FITS(step)                       \
    do {                                       \
        checkFits(step);                       \
        if (QTest::currentTestFailed())        \
            return;                            \
    } while (false)

// A picture the panel shows exactly: blocks of its own colours (black and
// white on a monochrome panel), with a mark in the top-left corner only, so
// that a picture upside down or mirrored shows.
QImage panelPicture(const ModelInfo &panel, int seed)
{
    QImage picture(panel.width, panel.height, QImage::Format_RGB888);
    for (int y = 0; y < panel.height; ++y) {
        for (int x = 0; x < panel.width; ++x) {
            const int code = (x / 16 + 3 * (y / 12) + seed) % 8;
            if (panel.isRGB)
                picture.setPixel(x, y, qRgb(code & 1 ? 255 : 0, code & 2 ? 255 : 0, code & 4 ? 255 : 0));
            else
                picture.setPixel(x, y, code % (seed + 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    for (int y = 6; y < 9; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

// What the window must show for a picture of the panel's pixels: every pixel
// a zoom x zoom square, in the panel's look.
QImage expectedView(const QImage &seen, bool isRGB, int zoom)
{
    QImage view(seen.width() * zoom, seen.height() * zoom, QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            QRgb pixel = seen.pixel(x / zoom, y / zoom);
            if (!isRGB)
                pixel = (qGreen(pixel) ? PanelView::ReflectiveLight : PanelView::ReflectiveDark).rgb();
            view.setPixel(x, y, pixel | 0xff000000);
        }
    }
    return view;
}

QImage readPng(const QString &file)
{
    return QImage(file).convertToFormat(QImage::Format_RGB888);
}

} // namespace

class TestSimWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsWhatTheBoardShows_data();
    void showsWhatTheBoardShows();
    void statusFollowsController();
    void saveScreenWritesWhatIsSeen();
    void slideshowAfterRestart();
    void slideshowStopsAtFirstCommand_data();
    void slideshowStopsAtFirstCommand();
    void panelSwapFromWindow();
    void defaultView_data();
    void defaultView();
    void turnView_data();
    void turnView();
    void uploadsShowNoBlack();
    void unplugAndPlugIn();
    void restartPlaysFactorySlideshow();
    void shortcuts();
    void windowFitsItsContents_data();
    void windowFitsItsContents();
    void windowFitsAnotherPanel();

private:
    // Starts the kit with the panel held in its own orientation, or in the
    // kit's default view.
    bool startKit(const QString &model, bool ownView = true);
    bool connectSession(TavikProtocol *session);
    QImage grabbedScreen() const;
    QImage boardAsSeen() const;
    QString status() const;
    int glowLevel() const;
    void checkFits(const QString &step) const;
    bool fitsScreen() const;
    void storeSlides(TavikProtocol *session, const QList<QImage> &pictures);

    std::unique_ptr<SimKit> m_kit;
    std::unique_ptr<SimWindow> m_window;
};

void TestSimWindow::init()
{
    m_kit.reset(new SimKit);
    m_kit->setRestartDelay(100);
}

void TestSimWindow::cleanup()
{
    m_window.reset();
    m_kit.reset();
}

bool TestSimWindow::startKit(const QString &model, bool ownView)
{
    if (!m_kit->board()->setModelName(model))
        return false;
    if (ownView)
        m_kit->setView(PanelStream::ownView(m_kit->board()->model()));
    if (!m_kit->start())
        return false;
    m_window.reset(new SimWindow(m_kit.get()));
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

// Opens the kit's current port and waits until the board's panel is known.
bool TestSimWindow::connectSession(TavikProtocol *session)
{
    QSignalSpy values(session, &TavikProtocol::valueReceived);
    if (!session->openPort(m_kit->portName()))
        return false;
    return QTest::qWaitFor([&values] { return values.count() >= 5; }, TimeoutMs);
}

QImage TestSimWindow::grabbedScreen() const
{
    PanelView *view = m_window->panelView();
    return view->grab(view->screenRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage TestSimWindow::boardAsSeen() const
{
    return PanelStream::asSeen(m_kit->board()->screen(), m_kit->board()->model());
}

QString TestSimWindow::status() const
{
    return m_window->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
}

// How bright the frame is just beside the middle of the screen's left edge,
// where the front light spills out.
int TestSimWindow::glowLevel() const
{
    PanelView *view = m_window->panelView();
    const QRect screen = view->screenRect();
    const QImage frame = view->grab().toImage();
    return qGray(frame.pixel(screen.left() - 3, screen.center().y()));
}

void TestSimWindow::showsWhatTheBoardShows_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("zoom");

    QTest::newRow("colour, zoom 2") << "LPM027M128B" << 2;
    QTest::newRow("monochrome, zoom 1") << "LS027B7DH01" << 1;
    QTest::newRow("turned panel, zoom 3") << "LS013B7DH05" << 3;
}

void TestSimWindow::showsWhatTheBoardShows()
{
    QFETCH(QString, model);
    QFETCH(int, zoom);

    QVERIFY(startKit(model));
    m_window->setZoom(zoom);
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    const ModelInfo panel = modelCatalog.value(model);
    const auto shown = [&] { return expectedView(boardAsSeen(), panel.isRGB, zoom); };

    QCOMPARE(m_window->panelView()->screenRect().size(), QSize(panel.width, panel.height) * zoom);

    // An upright picture appears upright, whichever way the panel is mounted.
    const QImage picture = panelPicture(panel, 1);
    session.sendImage(&picture);
    QTRY_COMPARE_WITH_TIMEOUT(boardAsSeen(), picture, TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(grabbedScreen(), shown(), TimeoutMs);
    QVERIFY(status().contains(QStringLiteral("Last command: upload %1 bytes").arg(panel.bytesPerImage())));

    session.storeScreen(3);
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Last command: stored slot 3")),
                             TimeoutMs);

    session.fillScreen(QStringLiteral("Red"));
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Last command: fill Red")),
                             TimeoutMs);
    QCOMPARE(grabbedScreen(), shown());
    QVERIFY(grabbedScreen() != expectedView(picture, panel.isRGB, zoom));

    session.recallScreen(3);
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Last command: recalled slot 3")),
                             TimeoutMs);
    QCOMPARE(grabbedScreen(), expectedView(picture, panel.isRGB, zoom));
    QCOMPARE(grabbedScreen(), shown());

    // The light: off, faint at a low current, bright at the highest.
    const int dark = glowLevel();
    QVERIFY(!m_window->panelView()->isLightOn());
    session.setLEDCurrent(2.0);
    session.turnLEDOn();
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("LED on at 2 mA")), TimeoutMs);
    QVERIFY(m_window->panelView()->isLightOn());
    const int faint = glowLevel();
    QVERIFY2(faint > dark, qPrintable(QStringLiteral("%1 vs %2").arg(faint).arg(dark)));
    session.setLEDCurrent(25.0);
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("LED on at 25 mA")), TimeoutMs);
    const int bright = glowLevel();
    QVERIFY2(bright > faint, qPrintable(QStringLiteral("%1 vs %2").arg(bright).arg(faint)));
    session.turnLEDOff();
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Last command: LED off")), TimeoutMs);
    QVERIFY(!m_window->panelView()->isLightOn());
    QCOMPARE(glowLevel(), dark);
    // The light never covers the screen.
    QCOMPARE(grabbedScreen(), shown());

    // Another zoom from the View menu.
    const int other = zoom % 3 + 1;
    m_window->findChild<QAction *>(QStringLiteral("action_Zoom%1").arg(other))->trigger();
    QCOMPARE(m_window->zoom(), other);
    QCOMPARE(grabbedScreen(), expectedView(picture, panel.isRGB, other));
}

void TestSimWindow::statusFollowsController()
{
    QVERIFY(startKit(QStringLiteral("LS027B7DH01")));
    QVERIFY(status().contains(QStringLiteral("Port %1").arg(m_kit->portName())));
    QVERIFY(status().contains(QStringLiteral("No controller connected")));
    QVERIFY(status().contains(QStringLiteral("Panel LS027B7DH01 (400 x 240, monochrome) · firmware 1.0-sim")));
    QVERIFY(status().contains(QStringLiteral("1 slide, 3 s")));
    QVERIFY(status().contains(QStringLiteral("0 bytes received")));

    TavikProtocol session;
    QVERIFY(connectSession(&session));
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Controller connected")), TimeoutMs);
    // The connect burst: clear, five queries, recall of slot 0.
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Last command: recalled slot 0")),
                             TimeoutMs);
    QVERIFY(status().contains(QStringLiteral("21 bytes received")));

    session.setSlideCount(4);
    session.setDefaultDelay(25);
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("4 slides, 0.5 s each")), TimeoutMs);

    session.closePort();
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("No controller connected")),
                             TimeoutMs);

    // Another process on the port counts as well; the kit's own end does not.
    TavikProtocol second;
    QVERIFY(connectSession(&second));
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Controller connected")), TimeoutMs);
    second.closePort();
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("No controller connected")),
                             TimeoutMs);
}

void TestSimWindow::saveScreenWritesWhatIsSeen()
{
    QVERIFY(startKit(QStringLiteral("LS013B7DH05")));
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    const QImage picture = panelPicture(m_kit->board()->model(), 2);
    session.sendImage(&picture);
    QTRY_COMPARE_WITH_TIMEOUT(boardAsSeen(), picture, TimeoutMs);
    // The board keeps the pixels in the order of the stream: upside down here.
    QVERIFY(m_kit->board()->screen() != picture);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    QVERIFY(m_window->saveScreen(file));
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB888), picture);
    QVERIFY(!m_window->saveScreen(dir.filePath(QStringLiteral("no/such/folder/screen.png"))));
}

// Stores one picture per slot from slot 0 on, then the slide count.
void TestSimWindow::storeSlides(TavikProtocol *session, const QList<QImage> &pictures)
{
    for (int slot = 0; slot < pictures.size(); ++slot) {
        session->sendImage(&pictures.at(slot));
        session->storeScreen(slot);
    }
    session->setSlideCount(pictures.size());
}

void TestSimWindow::slideshowAfterRestart()
{
    QVERIFY(startKit(QStringLiteral("LS027B7DH01")));
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    const ModelInfo panel = m_kit->board()->model();
    const QList<QImage> slides{panelPicture(panel, 0), panelPicture(panel, 1), panelPicture(panel, 2)};
    storeSlides(&session, slides);
    // 5 ticks of 20 ms.
    const int delayMs = 100;
    session.setDefaultDelay(5);
    QTRY_COMPARE_WITH_TIMEOUT(m_kit->board()->defaultDelay(), 5, TimeoutMs);
    QCOMPARE(m_kit->board()->slideCount(), 3);

    // Notes which slide shows at every step of the board, and when: timed as
    // the board steps, before the window draws it, so that a slow repaint of
    // the one before does not count.
    QList<int> shown;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    QObject watch;
    connect(m_kit->board(), &SimBoard::slideShown, &watch, [&] {
        times << clock.elapsed();
        shown << slides.indexOf(boardAsSeen());
    });

    QSignalSpy lost(&session, &TavikProtocol::disconnected);
    QSignalSpy serving(m_kit.get(), &SimKit::serving);
    const int start = shown.size();
    m_kit->board()->feed(QByteArray("\x1b" "b"));
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(serving.count(), 1, TimeoutMs);
    QVERIFY(m_kit->board()->isSlideshowRunning());

    // Slot 0 at power-up, then 1, 2, 0, 1, 2, 0, one step per delay.
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= start + 7, TimeoutMs);
    QCOMPARE(shown.mid(start, 7), (QList<int>{0, 1, 2, 0, 1, 2, 0}));
    // Qt's timers may fire up to 5 % early; a late step is the machine's load.
    for (int i = start + 1; i < start + 7; ++i)
        QVERIFY2(times.at(i) - times.at(i - 1) >= delayMs * 95 / 100,
                 qPrintable(QStringLiteral("step %1 after %2 ms")
                                    .arg(i - start)
                                    .arg(times.at(i) - times.at(i - 1))));
    // The window follows every slide.
    QTRY_COMPARE_WITH_TIMEOUT(grabbedScreen(), expectedView(boardAsSeen(), false, m_window->zoom()),
                              TimeoutMs);
    QVERIFY(status().contains(QStringLiteral("Last command: reset")));

    // A controller's connect ends it: the first command is the clear.
    TavikProtocol again;
    QVERIFY(connectSession(&again));
    QVERIFY(!m_kit->board()->isSlideshowRunning());
    QCOMPARE(boardAsSeen(), slides.at(0));
    const int changes = shown.size();
    QTest::qWait(4 * delayMs);
    QCOMPARE(shown.size(), changes);
}

void TestSimWindow::slideshowStopsAtFirstCommand_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("words");

    QTest::newRow("query") << QByteArray("\x1b?V") << "query version";
    QTest::newRow("LED on") << QByteArray("\x0e") << "LED on";
    QTest::newRow("live current") << QByteArray("\x1b" "B5000,") << "LED current 5 mA";
    QTest::newRow("slot the panel lacks") << QByteArray("\x1bW9999,") << "store in slot 9999 ignored";
}

void TestSimWindow::slideshowStopsAtFirstCommand()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, words);

    QVERIFY(startKit(QStringLiteral("LPM027M128B")));
    SimBoard *board = m_kit->board();
    const ModelInfo panel = board->model();
    for (int slot = 0; slot < 2; ++slot) {
        QImage picture = panelPicture(panel, slot + 3);
        board->feed(QByteArray("\x1b" "D") + ImageEncoder::encode(picture, panel)
                    + "\x1bW" + QByteArray::number(slot) + ',');
    }
    board->feed(QByteArray("\x1b!N2,\x1b!D2,\x1b" "b"));
    QSignalSpy serving(m_kit.get(), &SimKit::serving);
    QTRY_COMPARE_WITH_TIMEOUT(serving.count(), 1, TimeoutMs);

    QSignalSpy changes(board, &SimBoard::screenChanged);
    QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 2, TimeoutMs);
    board->feed(command);
    QVERIFY(!board->isSlideshowRunning());
    QCOMPARE(board->lastCommand(), words);
    const int seen = changes.count();
    QTest::qWait(200);
    QCOMPARE(changes.count(), seen);
}

void TestSimWindow::panelSwapFromWindow()
{
    QVERIFY(startKit(QStringLiteral("LS027B7DH01"), false));
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Controller connected")), TimeoutMs);

    QSignalSpy lost(&session, &TavikProtocol::disconnected);
    QSignalSpy serving(m_kit.get(), &SimKit::serving);
    auto *swap = m_window->findChild<QAction *>(QStringLiteral("action_Panel_LS013B7DH05"));
    QVERIFY(swap);
    QVERIFY(!swap->isChecked());
    swap->trigger();

    // The controller loses the kit, which comes back with the new panel.
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, TimeoutMs);
    QVERIFY(!session.isOpen());
    QTRY_COMPARE_WITH_TIMEOUT(serving.count(), 1, TimeoutMs);
    QCOMPARE(m_kit->board()->modelName(), QStringLiteral("LS013B7DH05"));
    QVERIFY(swap->isChecked());
    QVERIFY(status().contains(QStringLiteral("Panel LS013B7DH05 (144 x 168, monochrome)")));
    QVERIFY(status().contains(QStringLiteral("No controller connected")));
    QCOMPARE(m_window->panelView()->screenRect().size(), QSize(144, 168) * m_window->zoom());

    TavikProtocol again;
    QSignalSpy values(&again, &TavikProtocol::valueReceived);
    QVERIFY(again.openPort(m_kit->portName()));
    QTRY_VERIFY_WITH_TIMEOUT(values.contains(QVariantList{QByteArray("display_model"),
                                                          QByteArray("LS013B7DH05")}),
                             TimeoutMs);
    QCOMPARE(again.width(), 144);
}

void TestSimWindow::defaultView_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<PanelStream::View>("view");

    using View = PanelStream::View;
    QTest::newRow("landscape, portrait factory pictures") << "LS027B7DH01" << View::Portrait;
    QTest::newRow("colour landscape, portrait factory pictures") << "LPM027M128B" << View::Portrait;
    QTest::newRow("320 x 240, portrait factory pictures") << "LS044Q7DH01" << View::Portrait;
    QTest::newRow("landscape without factory pictures") << "LS011B7DH03" << View::Landscape;
    QTest::newRow("portrait") << "LS032B7DD02" << View::Portrait;
    QTest::newRow("square") << "LPM013M126A" << View::Portrait;
}

void TestSimWindow::defaultView()
{
    QFETCH(QString, model);
    QFETCH(PanelStream::View, view);
    QCOMPARE(SimKit::defaultView(model), view);
}

void TestSimWindow::turnView_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("turnFirst");

    QTest::newRow("landscape panel held upright by default") << "LS027B7DH01" << QSize(240, 400) << false;
    QTest::newRow("landscape panel turned to its side") << "LS027B7DH01" << QSize(400, 240) << true;
    QTest::newRow("colour panel held upright by default") << "LPM027M128B" << QSize(240, 400) << false;
    QTest::newRow("panel turned by 180, on its side") << "LS013B7DH05" << QSize(168, 144) << true;
}

// A picture in the orientation the kit is held in reads upright in the
// window, in the screenshot and in the saved screen; "Turn view" turns all
// three a quarter.
void TestSimWindow::turnView()
{
    QFETCH(QString, model);
    QFETCH(QSize, picture);
    QFETCH(bool, turnFirst);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString screenshot = dir.filePath(QStringLiteral("screenshot.png"));
    m_kit->setScreenshotFile(screenshot);
    QVERIFY(startKit(model, false));
    const ModelInfo panel = m_kit->board()->model();
    auto *turn = m_window->findChild<QAction *>(QStringLiteral("action_TurnView"));
    QVERIFY(turn);
    QCOMPARE(turn->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    if (turnFirst)
        turn->trigger();

    // Pure colours in blocks, at the size the panel takes them whole.
    QImage image = panelPicture(ModelInfo{picture.width(), picture.height(), panel.isRGB, false, 0}, 4);
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    session.sendImage(&image);
    const int zoom = m_window->zoom();
    QTRY_COMPARE_WITH_TIMEOUT(grabbedScreen(), expectedView(image, panel.isRGB, zoom), TimeoutMs);
    QCOMPARE(m_window->panelView()->screenRect().size(), picture * zoom);
    QTRY_COMPARE_WITH_TIMEOUT(readPng(screenshot), image, TimeoutMs);
    const QString saved = dir.filePath(QStringLiteral("saved.png"));
    QVERIFY(m_window->saveScreen(saved));
    QCOMPARE(readPng(saved), image);

    // The other way: the same pixels a quarter turn clockwise when the kit
    // is put down as the panel lies, anticlockwise when it is held up from it.
    turn->trigger();
    const bool wasOwnView = (picture.width() > picture.height()) == (panel.width > panel.height);
    const QImage turned = image.transformed(QTransform().rotate(wasOwnView ? -90 : 90))
                                  .convertToFormat(QImage::Format_RGB888);
    // Without a zoom chosen, the window takes the one that fits the view.
    QCOMPARE(grabbedScreen(), expectedView(turned, panel.isRGB, m_window->zoom()));
    QCOMPARE(m_window->panelView()->screenRect().size(), picture.transposed() * m_window->zoom());
    QTRY_COMPARE_WITH_TIMEOUT(readPng(screenshot), turned, TimeoutMs);
    QVERIFY(m_window->saveScreen(saved));
    QCOMPARE(readPng(saved), turned);
    // Only the view turned, not the panel's pixels.
    QCOMPARE(boardAsSeen().size(), QSize(panel.width, panel.height));
}

// The clear before every upload never shows: each change on the screen is
// a whole picture, never the black between two.
void TestSimWindow::uploadsShowNoBlack()
{
    QVERIFY(startKit(QStringLiteral("LPM027M128B")));
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    session.fillScreen(QStringLiteral("White"));
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Last command: fill White")), TimeoutMs);

    const ModelInfo panel = m_kit->board()->model();
    QImage dark(panel.width, panel.height, QImage::Format_RGB888);
    dark.fill(Qt::black);
    const QImage blackView = expectedView(dark, true, m_window->zoom());
    QList<QImage> shown;
    QObject watch;
    // After the window's own slot: the window has the new screen then.
    connect(m_kit->board(), &SimBoard::screenChanged, &watch, [&] { shown << grabbedScreen(); });

    QList<QImage> pictures;
    for (int seed = 0; seed < 5; ++seed) {
        pictures << panelPicture(panel, seed);
        session.sendImage(&pictures.last());
    }
    QTRY_COMPARE_WITH_TIMEOUT(boardAsSeen(), pictures.last(), TimeoutMs);
    QTest::qWait(2 * SimBoard::LoneClearMs);
    QCOMPARE(shown.size(), pictures.size());
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY2(shown.at(i) != blackView, qPrintable(QStringLiteral("change %1 is black").arg(i)));
        QCOMPARE(shown.at(i), expectedView(pictures.at(i), true, m_window->zoom()));
    }
}

// Unplugged, the port goes away and the controller loses the kit; plugged in
// again, the kit comes back on a new port and the controller reconnects.
void TestSimWindow::unplugAndPlugIn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("port"));
    QVERIFY(m_kit->setLink(link));
    QVERIFY(startKit(QStringLiteral("LS027B7DH01")));
    TavikProtocol session;
    QVERIFY(connectSession(&session));
    session.turnLEDOn();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->panelView()->isLightOn(), TimeoutMs);
    const QString firstPort = m_kit->portName();
    QCOMPARE(QFileInfo(link).symLinkTarget(), firstPort);

    auto *plug = m_window->findChild<QAction *>(QStringLiteral("action_Plug"));
    auto *restart = m_window->findChild<QAction *>(QStringLiteral("action_Restart"));
    QVERIFY(plug && restart);
    QCOMPARE(plug->text(), QStringLiteral("Unplug"));
    QSignalSpy lost(&session, &TavikProtocol::disconnected);
    QSignalSpy serving(m_kit.get(), &SimKit::serving);
    plug->trigger();

    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, TimeoutMs);
    QVERIFY(!m_kit->isServing());
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(plug->text(), QStringLiteral("Plug in"));
    QVERIFY(!restart->isEnabled());
    QVERIFY(status().contains(QStringLiteral("Unplugged: no port")));
    QVERIFY(!m_window->panelView()->isLightOn());
    // It stays away until plugged in; a restart meanwhile does nothing.
    m_kit->powerCycle();
    QTest::qWait(300);
    QCOMPARE(serving.count(), 0);

    plug->trigger();
    QCOMPARE(serving.count(), 1);
    QCOMPARE(plug->text(), QStringLiteral("Unplug"));
    QVERIFY(restart->isEnabled());
    QCOMPARE(QFileInfo(link).symLinkTarget(), m_kit->portName());
    // Powered up again: the light is off until asked for.
    QVERIFY(!m_window->panelView()->isLightOn());
    TavikProtocol again;
    QVERIFY(connectSession(&again));
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("Controller connected")), TimeoutMs);
}

// "Restart" cuts the power and brings it back: a kit fresh from the factory
// then plays its factory pictures until the first command.
void TestSimWindow::restartPlaysFactorySlideshow()
{
    m_kit->setFactoryFresh(true);
    QVERIFY(startKit(QStringLiteral("LS013B7DH05")));
    SimBoard *board = m_kit->board();
    QCOMPARE(board->slideCount(), 6);
    QVERIFY(board->isSlideshowRunning());
    QCOMPARE(board->screen(), board->slotImage(0));
    QVERIFY(status().contains(QStringLiteral("6 slides, 3 s each")));

    TavikProtocol session;
    QVERIFY(connectSession(&session));
    QVERIFY(!board->isSlideshowRunning());
    session.setDefaultDelay(5);
    QTRY_COMPARE_WITH_TIMEOUT(board->defaultDelay(), 5, TimeoutMs);

    QSignalSpy lost(&session, &TavikProtocol::disconnected);
    QSignalSpy serving(m_kit.get(), &SimKit::serving);
    QList<int> slides;
    QObject watch;
    connect(board, &SimBoard::slideShown, &watch, [&slides](int slot) { slides << slot; });
    m_window->findChild<QAction *>(QStringLiteral("action_Restart"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, TimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(serving.count(), 1, TimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(slides.size() >= 7, TimeoutMs);
    QCOMPARE(slides.mid(0, 7), (QList<int>{0, 1, 2, 3, 4, 5, 0}));
}

// Every entry of the Kit menu has a shortcut, shown beside it, and no two
// actions share one.
void TestSimWindow::shortcuts()
{
    QVERIFY(startKit(QStringLiteral("LS027B7DH01")));
    auto *restart = m_window->findChild<QAction *>(QStringLiteral("action_Restart"));
    auto *plug = m_window->findChild<QAction *>(QStringLiteral("action_Plug"));
    QVERIFY(restart && plug);
    QCOMPARE(restart->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    QCOMPARE(plug->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));

    QStringList taken;
    for (const QAction *action : m_window->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        const QString keys = action->shortcut().toString();
        QVERIFY2(!taken.contains(keys), qPrintable(keys + QStringLiteral(" twice")));
        taken << keys;
    }

    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::keyClick(m_window.get(), Qt::Key_U, Qt::ControlModifier);
    QVERIFY(!m_kit->isPlugged());
    QCOMPARE(plug->text(), QStringLiteral("Plug in"));
    QCOMPARE(plug->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(m_kit->isPlugged());
    QVERIFY(m_kit->isServing());

    QSignalSpy restarting(m_kit.get(), &SimKit::restarting);
    QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(restarting.count(), 1);
}

// Whether the window, as it is now, fits the screen's available area.
bool TestSimWindow::fitsScreen() const
{
    const QSize room = m_window->screen()->availableGeometry().size();
    return m_window->width() <= room.width() && m_window->height() <= room.height();
}

// The window holds its whole panel view and status, with no room to spare:
// it grew or shrank to them at once.
void TestSimWindow::checkFits(const QString &step) const
{
    const QByteArray where = step.toUtf8();
    // What the layouts hear of through the event loop, they know now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();

    PanelView *view = m_window->panelView();
    const QSize seen = m_kit->screenAsSeen().size();
    QVERIFY2(view->screenRect().size() == seen * m_window->zoom(), where.constData());
    QVERIFY2(view->size() == view->sizeHint(), where.constData());
    const QRect viewRect(view->mapTo(m_window.get(), QPoint(0, 0)), view->size());
    QVERIFY2(m_window->rect().contains(viewRect),
             qPrintable(QStringLiteral("%1: the panel at %2,%3 %4x%5 in a window of %6x%7")
                                .arg(step)
                                .arg(viewRect.x())
                                .arg(viewRect.y())
                                .arg(viewRect.width())
                                .arg(viewRect.height())
                                .arg(m_window->width())
                                .arg(m_window->height())));

    auto *status = m_window->findChild<QLabel *>(QStringLiteral("lblStatus"));
    const QRect statusRect(status->mapTo(m_window.get(), QPoint(0, 0)), status->size());
    QVERIFY2(m_window->rect().contains(statusRect), where.constData());
    QVERIFY2(status->width() >= status->sizeHint().width() && status->height() >= status->sizeHint().height(),
             qPrintable(QStringLiteral("%1: the status is %2x%3 of %4x%5")
                                .arg(step)
                                .arg(status->width())
                                .arg(status->height())
                                .arg(status->sizeHint().width())
                                .arg(status->sizeHint().height())));
    QVERIFY2(m_window->size() == m_window->sizeHint(),
             qPrintable(QStringLiteral("%1: the window is %2x%3, its contents want %4x%5")
                                .arg(step)
                                .arg(m_window->width())
                                .arg(m_window->height())
                                .arg(m_window->sizeHint().width())
                                .arg(m_window->sizeHint().height())));
}

void TestSimWindow::windowFitsItsContents_data()
{
    QTest::addColumn<QString>("model");
    for (auto it = modelCatalog.cbegin(); it != modelCatalog.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

// From the start, and after every zoom and every turn of the view.
void TestSimWindow::windowFitsItsContents()
{
    QFETCH(QString, model);

    QVERIFY(startKit(model, false));
    auto *turn = m_window->findChild<QAction *>(QStringLiteral("action_TurnView"));
    QVERIFY(turn);

    // Without a zoom given: the largest that fits the screen.
    for (int turns = 0; turns < 2; ++turns) {
        const QString step = QStringLiteral("no zoom given, %1 turns").arg(turns);
        CHECK_FITS(step);
        QVERIFY(!m_window->isZoomChosen());
        const int zoom = m_window->zoom();
        QVERIFY2(zoom == SimWindow::MinZoom || fitsScreen(), qPrintable(step));
        turn->trigger();
    }
    const int fitting = m_window->zoom();
    if (fitting < SimWindow::MaxZoom) {
        m_window->setZoom(fitting + 1);
        CHECK_FITS(QStringLiteral("zoom %1").arg(fitting + 1));
        QVERIFY(!fitsScreen());
    }

    // Up through every zoom, the view turned at each, then straight down.
    for (int zoom = SimWindow::MinZoom; zoom <= SimWindow::MaxZoom; ++zoom) {
        m_window->findChild<QAction *>(QStringLiteral("action_Zoom%1").arg(zoom))->trigger();
        CHECK_FITS(QStringLiteral("zoom %1").arg(zoom));
        turn->trigger();
        CHECK_FITS(QStringLiteral("zoom %1, turned").arg(zoom));
    }
    m_window->setZoom(SimWindow::MinZoom);
    CHECK_FITS(QStringLiteral("back to zoom 1"));
    QVERIFY(m_window->isZoomChosen());
    turn->trigger();
    CHECK_FITS(QStringLiteral("back to zoom 1, turned"));
    QCOMPARE(m_window->zoom(), int(SimWindow::MinZoom));
}

// Another panel put on: the window fits it, at the zoom chosen or, without
// one, at the zoom that fits the screen.
void TestSimWindow::windowFitsAnotherPanel()
{
    QVERIFY(startKit(QStringLiteral("LS011B7DH03")));
    const int small = m_window->zoom();
    QVERIFY(m_kit->board()->setModelName(QStringLiteral("LS032B7DD02")));
    CHECK_FITS(QStringLiteral("large panel"));
    QVERIFY(m_window->zoom() == SimWindow::MinZoom || fitsScreen());
    QVERIFY(m_kit->board()->setModelName(QStringLiteral("LS011B7DH03")));
    CHECK_FITS(QStringLiteral("small panel again"));
    QCOMPARE(m_window->zoom(), small);

    m_window->setZoom(3);
    QVERIFY(m_kit->board()->setModelName(QStringLiteral("LS032B7DD02")));
    CHECK_FITS(QStringLiteral("large panel, zoom 3"));
    QCOMPARE(m_window->zoom(), 3);
    QVERIFY(m_kit->board()->setModelName(QStringLiteral("LS011B7DH03")));
    CHECK_FITS(QStringLiteral("small panel again, zoom 3"));
}

QTEST_MAIN(TestSimWindow)

#include "tst_simwindow.moc"
