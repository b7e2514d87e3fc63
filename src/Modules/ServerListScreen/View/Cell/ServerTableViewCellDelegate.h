#pragma once

class ServerTableViewCell;
struct ServerModel;

// Told by a server row that its star was marked or unmarked; implemented by the servers screen.
class ServerTableViewCellDelegate
{
public:
    virtual ~ServerTableViewCellDelegate() = default;

    // The row's isFavourite() at the time of the call is the new state.
    virtual void favouriteDidChange(ServerTableViewCell *row, const ServerModel &server) = 0;
};
