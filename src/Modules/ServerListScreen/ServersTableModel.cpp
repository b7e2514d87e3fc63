/*
 * Keeps its own copy of the server list as a flat one-column table. setServers resets the whole
 * model, and data answers only the accessible-text role, with the row's city.
 */
#include "Modules/ServerListScreen/ServersTableModel.h"

ServersTableModel::ServersTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void ServersTableModel::setServers(const QList<ServerModel> &servers)
{
    beginResetModel();
    m_servers = servers;
    endResetModel();
}

int ServersTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_servers.size());
}

int ServersTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ServersTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_servers.size() || role != Qt::AccessibleTextRole)
        return {};
    return m_servers.at(index.row()).city;
}
