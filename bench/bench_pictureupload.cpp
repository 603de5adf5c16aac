// Times a 12-megapixel photo from the moment it is dropped on the drop area
// until the last byte of its upload has gone into the kit's port: reading
// (PictureReader), the displayed format, the pixmap, the pixmap back to a
// picture as the window hands it on, encoding, writing. The stages are timed
// one by one as well. Then the way of a program without a window, which need
// not show the photo upright: read as stored with its orientation tag and
// encoded with the tag's turn joining the encoder's, beside reading it
// upright and encoding that.
//
// The photo is a real one enlarged to 12 megapixels when the program starts:
// once plain, once as a phone stores a portrait photo (landscape pixels with
// an orientation tag that turns them). The port is a pseudo-terminal whose
// other end a thread of its own drains, so the kit is never the slow part.

#include "droparea.h"
#include "imageencoder.h"
#include "modelinfo.h"
#include "picturereader.h"
#include "tavikprotocol.h"

#include <QApplication>
#include <QBuffer>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

const char Model[] = "LPM027M128B";

struct Photo
{
    const char *name;
    QString path;
};

// The photo enlarged to about 12 megapixels and stored as a camera would.
bool writePhoto(const QString &source, const QString &path, int orientation)
{
    const QImage original(source);
    if (original.isNull())
        return false;
    const QImage large = original.scaled(4243, 4243, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!large.save(&buffer, "JPG", 90))
            return false;
    }
    if (orientation != 1) {
        // An Exif segment right after the start, holding only the orientation.
        const char exif[] = "Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0";
        QByteArray segment(exif, sizeof exif - 1);
        segment[6 + 8 + 2 + 8 + 1] = char(orientation);
        const int length = segment.size() + 2;
        jpeg.insert(2, QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + segment);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

// A pseudo-terminal whose far end is read and thrown away by a thread.
class DrainedTerminal
{
public:
    bool open()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return false;
        m_name = QString::fromLocal8Bit(::ptsname(m_master));
        m_drain = std::thread([this] {
            char buffer[65536];
            while (!m_stop.load()) {
                pollfd fd{m_master, POLLIN, 0};
                if (::poll(&fd, 1, 50) <= 0)
                    continue;
                const ssize_t count = ::read(m_master, buffer, sizeof buffer);
                if (count > 0)
                    m_received += count;
                else if (count < 0 && errno != EINTR && errno != EAGAIN)
                    ::usleep(1000); // no slave open yet, or closed again
            }
        });
        return true;
    }
    ~DrainedTerminal()
    {
        m_stop.store(true);
        if (m_drain.joinable())
            m_drain.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    QString name() const { return m_name; }
    qint64 received() const { return m_received.load(); }

private:
    int m_master = -1;
    QString m_name;
    std::thread m_drain;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_received{0};
};

struct Rig
{
    DrainedTerminal terminal;
    TavikProtocol session;
    DropArea area;
    QSerialPort *port = nullptr;
    int uploads = 0;

    bool start()
    {
        if (!terminal.open() || !session.openPort(terminal.name()))
            return false;
        session.readAnswers(QByteArray("display_model=") + Model + '\n');
        port = session.findChild<QSerialPort *>();
        // What the window does with a dropped picture.
        QObject::connect(&area, &DropArea::imageDropped, &session, [this](QPixmap pixmap) {
            const QImage image = pixmap.toImage();
            session.sendImage(&image);
            ++uploads;
        });
        return port && session.isRGB();
    }

    void waitForLastByte()
    {
        while (port->bytesToWrite() > 0)
            port->waitForBytesWritten(1000);
    }
};

Rig *rig = nullptr;

void dropToLastByte(benchmark::State &state, const Photo &photo)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo.path)});
    const int before = rig->uploads;
    for (auto _ : state) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&rig->area, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&rig->area, &drop);
        rig->waitForLastByte();
    }
    if (rig->uploads - before != int(state.iterations()))
        state.SkipWithError("the drop did not upload the photo");
}

void readPhoto(benchmark::State &state, const Photo &photo)
{
    for (auto _ : state) {
        PictureReader reader;
        benchmark::DoNotOptimize(reader.read(photo.path).constBits());
    }
}

void pixmapAndBack(benchmark::State &state, const Photo &photo)
{
    PictureReader reader;
    const QImage image = reader.read(photo.path);
    for (auto _ : state) {
        const QPixmap pixmap = QPixmap::fromImage(PictureReader::asDisplayed(image));
        benchmark::DoNotOptimize(pixmap.toImage().constBits());
    }
}

// Read upright and encoded, or read as stored and encoded with the tag.
template <bool Stored>
void readAndEncode(benchmark::State &state, const Photo &photo)
{
    const ModelInfo panel = modelCatalog.value(QString::fromLatin1(Model));
    for (auto _ : state) {
        PictureReader reader;
        const StoredPicture picture = PictureReader::asDisplayed(
                Stored ? reader.readStored(photo.path) : StoredPicture{reader.read(photo.path)});
        benchmark::DoNotOptimize(ImageEncoder::encode(picture, panel).constData());
    }
}

void encodeAndWrite(benchmark::State &state, const Photo &photo)
{
    PictureReader reader;
    const QImage image = QPixmap::fromImage(PictureReader::asDisplayed(reader.read(photo.path))).toImage();
    for (auto _ : state) {
        rig->session.sendImage(&image);
        rig->waitForLastByte();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    static Photo photos[] = {{"12 MP photo", dir.filePath(QStringLiteral("photo.jpg"))},
                             {"12 MP portrait photo, turned by its tag", dir.filePath(QStringLiteral("portrait.jpg"))}};
    const QString source = QStringLiteral(PELTA_BENCH_DATA "/rocket.jpg");
    if (!dir.isValid() || !writePhoto(source, photos[0].path, 1) || !writePhoto(source, photos[1].path, 6)) {
        std::fprintf(stderr, "cannot make the photos from %s\n", qPrintable(source));
        return 1;
    }
    {
        PictureReader reader;
        const QImage plain = reader.read(photos[0].path);
        const QImage portrait = reader.read(photos[1].path);
        std::printf("photos: %d x %d and %d x %d pixels\n", plain.width(), plain.height(), portrait.width(),
                    portrait.height());
    }

    Rig theRig;
    rig = &theRig;
    if (!rig->start()) {
        std::fprintf(stderr, "no pseudo-terminal for the session\n");
        return 1;
    }

    for (const Photo &photo : photos) {
        const std::string name = photo.name;
        const struct
        {
            const char *stage;
            void (*run)(benchmark::State &, const Photo &);
        } stages[] = {{"drop to last byte", dropToLastByte},
                      {"read", readPhoto},
                      {"displayed format, pixmap and back", pixmapAndBack},
                      {"encode and write", encodeAndWrite},
                      {"without a window: read upright, encode", readAndEncode<false>},
                      {"without a window: read as stored, encode with the tag", readAndEncode<true>}};
        for (const auto &stage : stages) {
            auto run = stage.run;
            benchmark::RegisterBenchmark((std::string(stage.stage) + "/" + name).c_str(),
                                         [run, &photo](benchmark::State &state) { run(state, photo); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Repetitions(5)
                    ->ReportAggregatesOnly(true);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("bytes written to the port: %lld\n", static_cast<long long>(rig->terminal.received()));
    rig = nullptr;
    return 0;
}
