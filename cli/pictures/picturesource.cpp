#include "picturesource.h"

#include "commandlinename.h"
#include "framesplitter.h"
#include "libpngsilencer.h"
#include "picturereader.h"
#include "readstop.h"
#include "stoppabledevice.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char PngSignature[] = "\x89PNG\r\n\x1a\n";
const char JpegSignature[] = "\xff\xd8\xff";

bool isPngOrJpeg(const QByteArray &start)
{
    return start.startsWith(PngSignature) || start.startsWith(JpegSignature);
}

// Why a file of this type is not read; empty for a regular file.
#ifndef Q_OS_WIN
QString notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe, not a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a regular file");
    return QStringLiteral("not a regular file");
}
#endif

// Opens a regular file for reading, without waiting on anything else; false,
// with *error saying why, when it is not one or cannot be opened.
bool openRegular(QFile *file, const QString &fileName, QString *error)
{
#ifdef Q_OS_WIN
    const QFileInfo info(fileName);
    if (info.isDir()) {
        *error = QStringLiteral("a folder, not a regular file");
        return false;
    }
    file->setFileName(fileName);
    if (!file->open(QIODevice::ReadOnly)) {
        *error = file->errorString();
        return false;
    }
    return true;
#else
    const QByteArray path = CommandLineName::bytes(fileName);
    // Looked at before it is opened: opening a device may do something.
    struct stat status;
    if (::stat(path.constData(), &status) == 0 && !notRegular(status.st_mode).isEmpty()) {
        *error = notRegular(status.st_mode);
        return false;
    }
    // Should it have become a named pipe meanwhile, not waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = CommandLineName::openError(fileName, errno);
        return false;
    }
    if (::fstat(fd, &status) != 0) {
        *error = CommandLineName::openError(fileName, errno);
        ::close(fd);
        return false;
    }
    if (!notRegular(status.st_mode).isEmpty()) {
        *error = notRegular(status.st_mode);
        ::close(fd);
        return false;
    }
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file->errorString();
        ::close(fd);
        return false;
    }
    return true;
#endif
}

// What is wrong with a PNG or JPEG that is not whole; empty when it is whole
// or is neither.
QString notWhole(const QByteArray &bytes)
{
    if (!isPngOrJpeg(bytes))
        return QString();
    FrameSplitter splitter(std::numeric_limits<int>::max());
    splitter.append(bytes);
    splitter.finish();
    // Bytes after the picture are left to the decoder, as elsewhere.
    FrameSplitter::Piece piece;
    if (splitter.takeNext(&piece) && piece.kind == FrameSplitter::Kind::Broken)
        return piece.problem;
    return QString();
}

} // namespace

PictureSource::PictureSource()
{
    // Before any thread of the program decodes.
    LibpngSilencer::install();
}

StoredPicture PictureSource::read(const QString &name)
{
    m_error.clear();
    m_problem.clear();
    if (name == QLatin1String("-")) {
        if (!m_standardInputRead) {
            QFile in;
            if (in.open(stdin, QIODevice::ReadOnly))
                m_standardInput = in.readAll();
            m_standardInputRead = true;
        }
        const StoredPicture picture = readBytes(&m_standardInput);
        return picture.isNull() ? failed(QStringLiteral("standard input"), m_problem) : picture;
    }
    if (QFileInfo(name).isDir())
        return failed(name, QStringLiteral("it is a folder"));
    return readFile(name);
}

StoredPicture PictureSource::readRegularFile(const QString &fileName)
{
    m_error.clear();
    m_problem.clear();
    return readFile(fileName);
}

StoredPicture PictureSource::readFile(const QString &fileName)
{
    QString problem;
    QFile file;
    if (!openRegular(&file, fileName, &problem))
        return failed(fileName, problem);
    // A PNG or JPEG is looked at whole before it is decoded; anything else
    // goes to the decoder as it is, however large.
    StoredPicture picture;
    if (isPngOrJpeg(file.peek(8))) {
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return failed(fileName, file.errorString());
        picture = readBytes(&bytes);
    } else {
        picture = decode(&file);
    }
    return picture.isNull() ? failed(fileName, m_problem) : picture;
}

StoredPicture PictureSource::readBytes(QByteArray *bytes)
{
    m_problem = notWhole(*bytes);
    if (!m_problem.isEmpty())
        return StoredPicture();
    QBuffer buffer(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer);
}

StoredPicture PictureSource::decode(QIODevice *device)
{
    std::unique_ptr<StoppableDevice> stoppable;
    if (m_stop) {
        stoppable = std::make_unique<StoppableDevice>(device, m_stop);
        device = stoppable.get();
    }
    const LibpngSilencer silencer;
    PictureReader reader;
    const StoredPicture picture = reader.readStored(device);
    m_problem = reader.errorString();
    if (m_stop && m_stop->isRaised()) {
        m_problem = QStringLiteral("stopped while it was read");
        return StoredPicture();
    }
    return picture.isNull() ? picture : PictureReader::asDisplayed(picture);
}

StoredPicture PictureSource::failed(const QString &shownName, const QString &problem)
{
    m_problem = problem;
    m_error = QStringLiteral("cannot read the picture %1: %2").arg(shownName, problem);
    return StoredPicture();
}
