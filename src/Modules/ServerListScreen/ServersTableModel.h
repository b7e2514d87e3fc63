#pragma once

#include "api/models/ServerModel.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the servers table: one per server, in the screen's order. The rows carry no text of
// their own (each row's view draws the server); assistive technologies read the city.
class ServersTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServersTableModel)

public:
    explicit ServersTableModel(QObject *parent = nullptr);

    // Replaces every row (a reload of the table).
    void setServers(const QList<ServerModel> &servers);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ServerModel> m_servers;
};
