#pragma once

// Whether NetworkManager's strongSwan plugin is installed, as NetworkManager itself finds it: a
// plugin description (*.name) in one of its VPN plugin folders that names the plugin's service.
class NetworkManagerPlugin final
{
public:
    NetworkManagerPlugin() = delete;

    static bool isInstalled();
};
