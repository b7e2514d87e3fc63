#pragma once

#include <QObject>
#include <QString>

// Base of the services that talk to the backend directly: they share its origin.
class BaseApiService : public QObject
{
    Q_OBJECT

public:
    const QString &baseUrl() const { return m_baseUrl; }

protected:
    explicit BaseApiService(QString baseUrl, QObject *parent = nullptr);

private:
    const QString m_baseUrl;
};
