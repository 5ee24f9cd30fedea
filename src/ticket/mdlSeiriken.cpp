/*
 * Looks up ticket plug-ins by path, hands out their details and draws tickets with them. The
 * queries and the drawing call get their plug-in from plugin(), which holds one slot: the last
 * file read, or the error its reading gave. Path, size and modification time decide whether the
 * slot still fits.
 */
#include "ticket/mdlSeiriken.h"

#include <QFileInfo>
#include <QImage>

// The result points into m_cache, so it is good only until a later call reads a file again.
const TicketPlugin *mdlSeiriken::plugin(const QString &pluginPath)
{
    if (pluginPath.isEmpty())
        return nullptr;
    QFileInfo file(pluginPath);
    file.setCaching(false);
    // A missing file counts as size -1, so a file that appears there later, even an empty one of
    // size 0, is read.
    const qint64 size = file.exists() ? file.size() : -1;
    const QDateTime modified = file.lastModified();
    if (m_cache && m_cache->path == pluginPath && m_cache->size == size
        && m_cache->modified == modified)
        return m_cache->plugin ? &*m_cache->plugin : nullptr;

    ++m_fileReads;
    // The kept form belongs to the plug-in that was read before.
    m_painter.forget();
    TicketPlugin::ReadResult read = TicketPlugin::load(pluginPath);
    m_cache = Cached {pluginPath, size, modified, std::move(read.plugin),
        read.ok() ? QString() : read.error.text()};
    return m_cache->plugin ? &*m_cache->plugin : nullptr;
}

qint32 mdlSeiriken::Kirevo_GetPlgInfo(const QString &pluginPath, PlgInfo &info)
{
    const TicketPlugin *p = plugin(pluginPath);
    if (p == nullptr)
        return 0;
    info = p->info();
    return 1;
}

QString mdlSeiriken::plgComment(const QString &pluginPath)
{
    const TicketPlugin *p = plugin(pluginPath);
    return p != nullptr ? p->comment : QString();
}

QStringList mdlSeiriken::corpList(const QString &pluginPath)
{
    const TicketPlugin *p = plugin(pluginPath);
    return p != nullptr ? p->companies : QStringList();
}

QString mdlSeiriken::loadError(const QString &pluginPath)
{
    if (pluginPath.isEmpty())
        return QStringLiteral("プラグインのファイルが指定されていません");
    // plugin() runs first and, for a path that is not empty, leaves m_cache filled, so its error
    // can be read.
    return plugin(pluginPath) != nullptr ? QString() : m_cache->error;
}

void mdlSeiriken::Kirevo_DrawSeiriken(const QString &pluginPath, QImage &target,
    const QString &stopName, const QString &date, const QString &time, qint32 routeNumber,
    qint16 ticketNo, qint16 stopNumber, int companyIndex)
{
    ++draws;
    lastDraw = {pluginPath, stopName, date, time, routeNumber, ticketNo, stopNumber, companyIndex};
    const TicketPlugin *p = plugin(pluginPath);
    if (p == nullptr) {
        m_ticketText.clear();
        return;
    }
    const TicketPainter::Values values {
        stopName, date, time, routeNumber, ticketNo, stopNumber, companyIndex};
    m_painter.paint(*p, target, values);
    m_ticketText = TicketPainter::readText(*p, values);
}
