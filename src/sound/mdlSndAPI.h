#pragma once
// PLACEHOLDER contract, replaced whole by the sound player work.
#include <QObject>
#include <QString>

class mdlSndAPI : public QObject
{
    Q_OBJECT
public:
    explicit mdlSndAPI(QObject *parent = nullptr) : QObject(parent) {}

    void PlaySnd(const QString &file, const QString &channel, int sync, int pauseMs)
    {
        Q_UNUSED(file) Q_UNUSED(channel) Q_UNUSED(sync) Q_UNUSED(pauseMs)
    }
    void CloseAllSnd() {}
};
