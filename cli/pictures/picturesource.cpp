#include "picturesource.h"

#include "framesplitter.h"
#include "picturereader.h"
#include "readstop.h"
#include "stoppabledevice.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <limits>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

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
    const QByteArray path = QFile::encodeName(fileName);
    // Looked at before it is opened: opening a device may do something.
    struct stat status;
    if (::stat(path.constData(), &status) == 0 && !notRegular(status.st_mode).isEmpty()) {
        *error = notRegular(status.st_mode);
        return false;
    }
    // Should it have become a named pipe meanwhile, not waiting for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::fstat(fd, &status) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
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
    if (!bytes.startsWith("\x89PNG\r\n\x1a\n") && !bytes.startsWith("\xff\xd8\xff"))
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

QImage PictureSource::read(const QString &name)
{
    m_error.clear();
    m_problem.clear();
    PictureReader reader;
    QImage image;
    if (name == QLatin1String("-")) {
        if (!m_standardInputRead) {
            QFile in;
            if (in.open(stdin, QIODevice::ReadOnly))
                m_standardInput = in.readAll();
            m_standardInputRead = true;
        }
        QBuffer buffer(&m_standardInput);
        buffer.open(QIODevice::ReadOnly);
        image = reader.read(&buffer);
    } else {
        // The picture reader would say only that it found no file.
        if (QFileInfo(name).isDir()) {
            m_problem = QStringLiteral("it is a folder");
            m_error = QStringLiteral("cannot read the picture %1: %2").arg(name, m_problem);
            return QImage();
        }
        image = reader.read(name);
    }
    if (image.isNull()) {
        const QString shown = name == QLatin1String("-") ? QStringLiteral("standard input") : name;
        m_problem = reader.errorString();
        m_error = QStringLiteral("cannot read the picture %1: %2").arg(shown, m_problem);
        return QImage();
    }
    return PictureReader::asDisplayed(image);
}

QImage PictureSource::readRegularFile(const QString &fileName)
{
    m_error.clear();
    m_problem.clear();
    QString problem;
    QFile file;
    QByteArray bytes;
    if (openRegular(&file, fileName, &problem)) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
        else
            problem = notWhole(bytes);
    }
    QImage image;
    if (problem.isEmpty()) {
        PictureReader reader;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        image = decode(&buffer, &reader);
        problem = reader.errorString();
    }
    if (image.isNull()) {
        m_problem = problem;
        m_error = QStringLiteral("cannot read the picture %1: %2").arg(fileName, problem);
        return QImage();
    }
    return PictureReader::asDisplayed(image);
}

QImage PictureSource::decode(QIODevice *device, PictureReader *reader)
{
    if (!m_stop)
        return reader->read(device);
    StoppableDevice stoppable(device, m_stop);
    const QImage image = reader->read(&stoppable);
    // Stopped after all: not worth turning into the window's format.
    return m_stop->isRaised() ? QImage() : image;
}
