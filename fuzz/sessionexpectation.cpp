/*
 * Works out from the answers alone what a session should show, and reports through FuzzSupport
 * where a session differs. take() is given the answers in their order and updates the model, its
 * factory folder and the version. The two const checks compare a session with that state and can
 * run after any answer, or before the first one. The panel values are not stored but looked up in
 * modelCatalog by model name at each check.
 */
#include "sessionexpectation.h"

#include "boardanswers.h"
#include "fuzzsupport.h"
#include "modelinfo.h"
#include "tavikprotocol.h"

#include <QHash>
#include <QVariant>

namespace {

// Stands in for the model in the look-ups while m_model is empty; the session's own modelName()
// must then still be empty.
const char DefaultModel[] = "LS027B7DH01";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isTrimmed(const QByteArray &bytes)
{
    // The empty test comes first because front() and back() need at least one byte.
    return bytes.isEmpty() || (!isSpace(bytes.front()) && !isSpace(bytes.back()));
}

// The factory folder of each model, looked up once: a look-up searches the
// resources.
QString folderOf(const QString &model)
{
    // Shared by all expectations for the life of the process, which works because the folder
    // follows from the model name alone.
    static QHash<QString, QString> folders;
    auto it = folders.find(model);
    if (it == folders.end()) {
        const ModelInfo info = modelCatalog.value(model);
        it = folders.insert(model,
                            TavikProtocol::imageFolderFor(info.width, info.height, info.isRGB));
    }
    return *it;
}

} // namespace

void SessionExpectation::take(const QByteArray &key, const QByteArray &value,
                              const QByteArray &line)
{
    // For a line a=b=c, a value of b=c is caught here.
    if (key.contains('=') || value.contains('=') || key.contains('\n') || value.contains('\n'))
        FuzzSupport::fail("a split answer holds a separator", line);
    if (!isTrimmed(key) || !isTrimmed(value))
        FuzzSupport::fail("a split answer is not trimmed", line);
    if (key == BoardAnswers::Keys::Version) {
        m_version = value;
        // Tells a reported empty version from none at all, as m_version is empty in both cases.
        m_versionSeen = true;
    } else if (key == BoardAnswers::Keys::Model && modelCatalog.contains(QString::fromUtf8(value))) {
        // Name and folder change together. A model that the catalog lacks changes neither, so the
        // session must keep the last known one.
        m_model = QString::fromUtf8(value);
        m_imageFolder = folderOf(m_model);
    }
}

void SessionExpectation::checkSession(const TavikProtocol &session) const
{
    if (session.modelName() != m_model)
        FuzzSupport::fail("the session names another model", session.modelName().toUtf8());
    if (m_versionSeen && session.version() != QString::fromUtf8(m_version))
        FuzzSupport::fail("the version was not kept", m_version);

    const QString model = m_model.isEmpty() ? QLatin1String(DefaultModel) : m_model;
    const ModelInfo info = modelCatalog.value(model);
    const ModelInfo panel = session.panel();
    if (!(panel.width == info.width && panel.height == info.height && panel.isRGB == info.isRGB
          && panel.isRotated180 == info.isRotated180))
        FuzzSupport::fail("the panel description is not the model's", model.toUtf8());
    if (!(session.width() == info.width && session.height() == info.height
          && session.isRGB() == info.isRGB && session.isRotated180() == info.isRotated180))
        FuzzSupport::fail("the panel properties are not the model's", model.toUtf8());

    // Before any model was reported the session keeps its start values.
    const int slotCount = m_model.isEmpty() ? 24 : info.memorySlots();
    if (session.maxSlots() != slotCount)
        FuzzSupport::fail("the slot count does not fit the model", model.toUtf8());
    if (session.imageFolder() != m_imageFolder)
        FuzzSupport::fail("the factory folder does not fit the model", model.toUtf8());
    // With no model reported the folder is empty, so isResetable() must be false.
    FuzzSupport::check(session.isResetable() == !m_imageFolder.isEmpty(),
                       "isResetable does not fit the folder");
}

void SessionExpectation::checkProperties(const TavikProtocol &session) const
{
    const QString model = m_model.isEmpty() ? QLatin1String(DefaultModel) : m_model;
    const ModelInfo info = modelCatalog.value(model);
    const int slotCount = m_model.isEmpty() ? 24 : info.memorySlots();
    // Properties are looked up by string: a name the meta-object lacks gives an invalid QVariant,
    // which reads as 0 or false instead of failing to compile.
    if (!(session.property("width").toInt() == info.width
          && session.property("height").toInt() == info.height
          && session.property("isRGB").toBool() == info.isRGB
          && session.property("max_slots").toInt() == slotCount
          && session.property("isResetable").toBool() == !m_imageFolder.isEmpty()))
        FuzzSupport::fail("a property disagrees with its getter", model.toUtf8());
}
